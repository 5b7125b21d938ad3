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
const { rowText, drawnRows, RESET } = require('./row-text.js');
const { HIDE, SHOW } = require('./cursor.js');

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

module.exports = { InlineSurface };
