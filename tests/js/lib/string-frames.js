'use strict';
// String-frame apps run two ways: through a TerminalWriter into an emulator
// the size of a real terminal, and straight into an emulator tall enough for
// the whole frame (the reference, which shows what the app drew). Both
// emulators are @xterm/headless; the app sees the same columns and rows in
// both runs.
const { EventEmitter } = require('node:events');
const { Terminal } = require('@xterm/headless');

const write = (term, data) => new Promise((resolve) => term.write(data, resolve));

// A stdout for an app or a writer: every write goes to the emulator, in order.
class EmulatorOutput extends EventEmitter {
  constructor(term, { columns = term.cols, rows = term.rows, eachUnit = false } = {}) {
    super();
    this.term = term;
    this.eachUnit = eachUnit;
    this.onWritten = () => {};
    this.columns = columns;
    this.rows = rows;
    this.isTTY = true;
    this.writes = [];
    this.done = Promise.resolve();
  }

  write(data, encoding, callback) {
    const text = typeof data === 'string' ? data : Buffer.from(data).toString('utf8');
    this.writes.push(text);
    const pieces = this.eachUnit ? Array.from(text) : [text];
    for (const piece of pieces) {
      this.done = this.done.then(() => write(this.term, piece)).then(() => this.onWritten());
    }
    const done = typeof encoding === 'function' ? encoding : callback;
    if (typeof done === 'function') this.done.then(() => done());
    return true;
  }

  resize(columns, rows, termRows = rows) {
    this.columns = columns;
    this.rows = rows;
    this.term.resize(columns, termRows);
    this.emit('resize');
  }
}

// convertEol: a line feed also returns the carriage, as a terminal's line
// discipline makes it for the app in the reference run.
function emulator(cols, rows, scrollback = 10_000, convertEol = false) {
  return new Terminal({ cols, rows, scrollback, convertEol, allowProposedApi: true });
}

// What a cell shows, as one comparable string.
function describeCell(cell) {
  const colour = (which) => {
    // The 16 colours are entries 0-15 of the palette, however they were asked for.
    const mode = cell[`get${which}ColorMode`]() >> 24;
    if (mode === 0) return 'd';
    return `${mode === 3 ? 'rgb' : 'p'}:${cell[`get${which}Color`]()}`;
  };
  const attrs = ['isBold', 'isDim', 'isItalic', 'isUnderline', 'isBlink', 'isInverse', 'isInvisible', 'isStrikethrough']
    .map((name) => (cell[name]() ? 1 : 0)).join('');
  // Both ways of writing an accented letter are the same character.
  const chars = cell.getChars().normalize('NFC') || (cell.getWidth() === 0 ? '' : ' ');
  // On a space only the background shows, unless a line or inverse is drawn
  // there: bold or a foreground colour on it is not what anyone sees.
  if (chars === ' ' && !cell.isUnderline() && !cell.isInverse() && !cell.isStrikethrough()) {
    return ` /${cell.getWidth()}/d/${colour('Bg')}/00000000`;
  }
  return `${chars}/${cell.getWidth()}/${colour('Fg')}/${colour('Bg')}/${attrs}`;
}

// Line y of the emulator's buffer (0 is the first line of its scrollback),
// cell by cell; blank cells in default colours at the end left out.
function lineCells(term, y) {
  const line = term.buffer.active.getLine(y);
  if (line === undefined) return [];
  const cell = term.buffer.active.getNullCell();
  const cells = [];
  for (let x = 0; x < term.cols; x++) cells.push(describeCell(line.getCell(x, cell)));
  while (cells.length > 0 && cells[cells.length - 1] === ' /1/d/d/00000000') cells.pop();
  return cells;
}

const lineText = (term, y) => lineCells(term, y).map((cell) => cell.split('/')[0]).join('');

// The rows of the screen (not the scrollback).
function screenLines(term) {
  const buffer = term.buffer.active;
  return Array.from({ length: term.rows }, (_, y) => lineCells(term, buffer.baseY + y));
}

// The reference's frame: its rows from the first down to the lowest that
// the cursor reached or that holds a character. With eachUnit, every code
// point is written on its own, so that the cursor is seen wherever it went.
class Reference {
  constructor(columns, rows, tallRows, { eachUnit = false } = {}) {
    this.term = emulator(columns, tallRows, 0, true);
    this.output = new EmulatorOutput(this.term, { columns, rows, eachUnit });
    this.output.onWritten = () => {
      this.extent = Math.max(this.extent, this.term.buffer.active.cursorY + 1);
    };
    this.extent = 1;
  }

  // After a resize the app draws its frame again for the new size: the
  // frame is what it draws from then on, not the rows the cursor reached
  // before.
  restart() {
    this.extent = 1;
  }

  settle() {
    let last = this.term.rows - 1;
    while (last > 0 && !lineCells(this.term, last).some((cell) => !cell.startsWith(' /'))) last--;
    this.extent = Math.max(this.extent, this.term.buffer.active.cursorY + 1, last + 1);
  }

  // The bottom `rows` lines of the frame; a frame shorter than that is
  // followed by blank lines, which are not the app's (on a real terminal
  // they are what was below the cursor when the app started).
  bottom(rows) {
    const from = Math.max(0, this.extent - rows);
    const lines = [];
    for (let y = from; y < from + rows; y++) lines.push(y < this.extent ? lineCells(this.term, y) : []);
    return lines;
  }

  line(y) {
    return lineCells(this.term, y);
  }
}

// First difference between two lists of lines, for a readable failure.
function firstDifference(shown, intended) {
  for (let y = 0; y < Math.max(shown.length, intended.length); y++) {
    const a = shown[y] ?? [];
    const b = intended[y] ?? [];
    for (let x = 0; x < Math.max(a.length, b.length); x++) {
      if (a[x] !== b[x]) {
        const text = (cells) => cells.map((cell) => cell.split('/')[0]).join('');
        return `row ${y} column ${x}: shows ${a[x]}, intended ${b[x]} (row shows ${JSON.stringify(text(a))}, ` +
          `intended ${JSON.stringify(text(b))})`;
      }
    }
  }
  return null;
}

module.exports = { EmulatorOutput, Reference, emulator, firstDifference, lineCells, lineText, screenLines, write };
