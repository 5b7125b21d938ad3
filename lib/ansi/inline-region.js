'use strict';
// A live region drawn inline, below where the shell left the cursor, with
// lines committed above it: each goes into the scrollback once, styled, and
// nothing erases what was there before. Internal: the machinery of the
// terminal writer for a layer that draws its own live region (an inline
// screen), without the string-frame framework in between.
//
//   const region = new InlineRegion({ output });
//   region.draw('status line\nprogress ▓▓▓░░');   // the live region's lines
//   region.draw('name: ab', { x: 8, y: 0 });       // and the cursor shown in it
//   region.log('\x1b[32mdone:\x1b[m step 1');      // a line above it
//   region.end();                                  // the last frame stays
//
// Text carries SGR and OSC 8 as the writer takes them; each line of the
// live region should fit the terminal's width (a longer one wraps, and the
// region is then taller than its count of lines). While the region fills
// the screen, a committed line costs itself and a few bytes of scrolling:
// the rows below it are moved by the terminal, not drawn again.
const { TerminalWriter } = require('./terminal-writer.js');

const HIDE = '\x1b[?25l';
const SHOW = '\x1b[?25h';

class InlineRegion {
  // options: as createTerminalWriter's, without fullscreen.
  constructor(options = {}) {
    this.writer = new TerminalWriter({ ...options, fullscreen: false });
    this.frame = '';
    this.lines = 0;
    // The region's line the cursor is left on, and the moves that put it
    // there after the frame.
    this.row = 0;
    this.place = '';
  }

  get columns() {
    return this.writer.columns;
  }

  get rows() {
    return this.writer.rows;
  }

  // The live region is `text` from now on. With `cursor`, the cursor is
  // shown at { x, y } of the region (its last line at most), or hidden for
  // null; without, it stays after the text.
  draw(text, cursor) {
    const lines = text.split('\n').length;
    const row = cursor ? Math.min(cursor.y, lines - 1) : lines - 1;
    const place = cursor === undefined ? '' : placeCursor(cursor, lines - 1 - row);
    this.writer.write(`${this.erase()}${text}${place}`);
    this.frame = text;
    this.lines = lines;
    this.row = row;
    this.place = place;
  }

  // Lines above the live region (text without a final line feed).
  log(text) {
    this.writer.write(`${this.erase()}\x1b[m${text}\x1b[m\n${this.frame}${this.place}`);
    this.lines = this.frame.split('\n').length;
    this.row = Math.min(this.row, this.lines - 1);
  }

  // What the region and the lines logged show reach the terminal now.
  flush() {
    this.writer.flush();
  }

  // Every cell of the region drawn again (after something else wrote);
  // the lines logged above it, which may have moved since, are left alone.
  repaint() {
    const writer = this.writer;
    writer.flush();
    const above = writer._live - this.lines;
    if (above <= 0) {
      writer.repaint();
      return;
    }
    writer._prime(writer._top, above);
    writer._dirty = true;
    writer.flush();
  }

  // The last frame stays, the cursor below it, the pen at the default,
  // before this returns (an exit handler has no later turn).
  end(callback) {
    this.writer.flush();
    this.writer.destroy();
    if (callback) process.nextTick(callback);
  }

  erase() {
    if (this.lines === 0) return '';
    return `\r${this.row > 0 ? `\x1b[${this.row}A` : ''}\x1b[J`;
  }
}

// The cursor `up` lines above the text's end at column x, shown; hidden
// for null.
function placeCursor(cursor, up) {
  if (cursor === null) return HIDE;
  return `${up > 0 ? `\x1b[${up}A` : ''}\r${cursor.x > 0 ? `\x1b[${cursor.x}C` : ''}${SHOW}`;
}

module.exports = { InlineRegion };
