'use strict';
// An inline screen: a live region of rows below where the shell left the
// cursor, drawn through the string-frame writer of celldelta/ansi, which
// diffs each frame against what it drew, scrolls lines that leave the top
// into the scrollback once, and follows resizes. The buffer's rows are
// turned into one string frame (text with SGR and OSC 8), as a string-frame
// framework would write it; text logged above the region is written
// before the frame, as such frameworks write their static output.
//
// The writer is used only through its public interface (createTerminalWriter
// with an output object, write, flush, repaint, destroy), so that this file
// is the one seam between the screen and the writer's machinery.
const { EventEmitter } = require('node:events');
const { createTerminalWriter } = require('celldelta/ansi');
const { Attr } = require('celldelta/cells');

const HIDE = '\x1b[?25l';
const SHOW = '\x1b[?25h';
const RESET = '\x1b[0m';
const ST = '\x1b\\';

// SGR parameters of the attribute bits, in the order of Attr.
const ATTRIBUTES = [
  [Attr.bold, '1'], [Attr.faint, '2'], [Attr.italic, '3'], [Attr.underline, '4'],
  [Attr.blink, '5'], [Attr.inverse, '7'], [Attr.hidden, '8'], [Attr.crossedOut, '9'],
];
const UNDERLINE_STYLE_SHIFT = 24;
const KIND_SHIFT = 24;

// A colour of the basic layout: a palette byte, 255 the default.
const basicColor = (byte, base) => (byte === 255 ? null : `${base}8;5;${byte}`);

// A colour word of the rgb layout: kind 0 default, 1 palette, 2 24-bit.
function rgbColor(word, base) {
  const kind = word >>> KIND_SHIFT;
  if (kind === 1) return `${base}8;5;${word & 0xff}`;
  if (kind === 2) return `${base}8;2;${(word >>> 16) & 0xff};${(word >>> 8) & 0xff};${word & 0xff}`;
  return null;
}

// The SGR that sets a cell's look from the default pen.
function sgrOf(buffer, x, y) {
  const st = buffer.styleAt(x, y);
  const parts = [];
  for (const [bit, code] of ATTRIBUTES) {
    if ((st & bit) === 0) continue;
    if (bit === Attr.underline && buffer.layout === 'rgb') {
      const style = (st >>> UNDERLINE_STYLE_SHIFT) & 0x7;
      parts.push(style === 0 ? '4' : `4:${style + 1}`);
    } else parts.push(code);
  }
  const colors = buffer.layout === 'rgb'
    ? [rgbColor(buffer.fgAt(x, y), '3'), rgbColor(buffer.bgAt(x, y), '4')]
    : [basicColor(st & 0xff, '3'), basicColor((st >>> 8) & 0xff, '4')];
  for (const color of colors) if (color !== null) parts.push(color);
  return parts.length === 0 ? '' : `\x1b[${parts.join(';')}m`;
}

// One row as text with SGR and links, trailing default blanks left out
// (the writer's rows are blank beyond what is written), the pen back at
// the default at its end.
function rowText(buffer, y) {
  let last = buffer.width - 1;
  while (last >= 0 && buffer.charAt(last, y) === ' ' && sgrOf(buffer, last, y) === '' && !buffer.linkAt(last, y)) last -= 1;
  let text = '';
  let pen = '';
  let link;
  for (let x = 0; x <= last; x++) {
    const char = buffer.charAt(x, y);
    if (char === '') continue; // the second column of a wide character
    const sgr = sgrOf(buffer, x, y);
    if (sgr !== pen) {
      text += RESET + sgr;
      pen = sgr;
    }
    const uri = buffer.linkAt(x, y);
    if (uri !== link) {
      text += `\x1b]8;;${uri ?? ''}${ST}`;
      link = uri;
    }
    text += char;
  }
  if (link) text += `\x1b]8;;${ST}`;
  if (pen !== '') text += RESET;
  return text;
}

// The rows a frame shows: the rows given, or as many as hold something
// (the cursor's row included), at least one.
function drawnRows(buffer, rows, cursor) {
  if (rows !== null) return Math.min(rows, buffer.height);
  let count = cursor.visible ? Math.min(cursor.y + 1, buffer.height) : 0;
  for (let y = buffer.height - 1; y >= count; y--) {
    if (rowText(buffer, y) !== '') {
      count = y + 1;
      break;
    }
  }
  return Math.max(1, count);
}

class InlineSurface {
  #writer;
  #output;
  #lines = 0; // rows of the last frame
  #cursorRow = 0; // the row of the last frame the cursor was left on
  #frameText = null;
  #cursor = null;

  // `size()` is the terminal's { cols, rows }; `write(text)` reaches it.
  constructor({ size, write, colors, synchronized }) {
    const output = new EventEmitter();
    output.isTTY = true;
    output.write = (text) => {
      write(text);
      return true;
    };
    Object.defineProperty(output, 'columns', { get: () => size().cols });
    Object.defineProperty(output, 'rows', { get: () => size().rows });
    this.#output = output;
    this.#writer = createTerminalWriter({ output, colors, synchronized });
  }

  // From the frame's cursor row back to its last row, then every row of it
  // erased, as string-frame frameworks erase their last frame.
  #eraseFrame() {
    if (this.#lines === 0) return '';
    let text = this.#cursorRow < this.#lines - 1 ? `\x1b[${this.#lines - 1 - this.#cursorRow}B` : '';
    for (let i = 0; i < this.#lines; i++) text += i < this.#lines - 1 ? '\x1b[2K\x1b[1A' : '\x1b[2K';
    return `${text}\r`;
  }

  // The buffer's rows as the frame, the cursor placed after it.
  frame(buffer, rows, cursor) {
    const count = drawnRows(buffer, rows, cursor);
    const lines = [];
    for (let y = 0; y < count; y++) lines.push(rowText(buffer, y));
    this.#frameText = lines.join('\r\n');
    this.#write(this.#eraseFrame() + this.#frameText, count, cursor);
  }

  // Lines above the region, once, then the frame again below them.
  log(text) {
    const lines = text.replace(/\r?\n$/, '').split(/\r?\n/);
    const frame = this.#frameText ?? '';
    const block = `${this.#eraseFrame()}${lines.join('\r\n')}${RESET}\r\n`;
    this.#write(block + frame, this.#lines === 0 ? 1 : this.#lines, this.#cursor ?? { visible: false });
  }

  #write(text, count, cursor) {
    this.#lines = count;
    this.#cursor = cursor;
    let place = HIDE;
    this.#cursorRow = count - 1;
    if (cursor.visible) {
      const row = Math.min(cursor.y, count - 1);
      const up = count - 1 - row;
      place = `${up > 0 ? `\x1b[${up}A` : ''}\r${cursor.x > 0 ? `\x1b[${cursor.x}C` : ''}${SHOW}`;
      this.#cursorRow = row;
    }
    this.#writer.write(HIDE + text + place);
    this.#writer.flush();
  }

  resized() {
    this.#output.emit('resize');
  }

  repaint() {
    this.#writer.repaint();
  }

  // The last frame stays; the cursor goes to the start of the row below it.
  end() {
    const down = this.#lines === 0 ? '' : `${this.#cursorRow < this.#lines - 1 ? `\x1b[${this.#lines - 1 - this.#cursorRow}B` : ''}\r\n`;
    this.#writer.write(`${down}${RESET}`);
    this.#writer.flush();
    this.#writer.destroy();
  }
}

module.exports = { InlineSurface, rowText };
