'use strict';
// A live region drawn inline, below where the shell left the cursor, with
// lines committed above it: each goes into the scrollback once, styled, and
// nothing erases what was there before. Internal: the machinery of the
// terminal writer for a layer that draws its own live region (an inline
// screen), without the string-frame framework in between.
//
//   const region = new InlineRegion({ output });
//   region.draw('status line\nprogress ▓▓▓░░');   // the live region's lines
//   region.log('\x1b[32mdone:\x1b[m step 1');      // a line above it
//   region.end();                                  // the last frame stays
//
// Text carries SGR and OSC 8 as the writer takes them; each line of the
// live region should fit the terminal's width (a longer one wraps, and the
// region is then taller than its count of lines). While the region fills
// the screen, a committed line costs itself and a few bytes of scrolling:
// the rows below it are moved by the terminal, not drawn again.
const { TerminalWriter } = require('./terminal-writer.js');

class InlineRegion {
  // options: as createTerminalWriter's, without fullscreen.
  constructor(options = {}) {
    this.writer = new TerminalWriter({ ...options, fullscreen: false });
    this.frame = '';
    this.lines = 0;
  }

  get columns() {
    return this.writer.columns;
  }

  get rows() {
    return this.writer.rows;
  }

  // The live region is `text` from now on.
  draw(text) {
    this.writer.write(`${this.erase()}${text}`);
    this.frame = text;
    this.lines = text.split('\n').length;
  }

  // Lines above the live region (text without a final line feed).
  log(text) {
    this.writer.write(`${this.erase()}\x1b[m${text}\x1b[m\n${this.frame}`);
    this.lines = this.frame.split('\n').length;
  }

  // What the region and the lines logged show reach the terminal now.
  flush() {
    this.writer.flush();
  }

  // Every cell of the region drawn again (after something else wrote).
  repaint() {
    this.writer.repaint();
  }

  // The last frame stays, the cursor below it, the pen at the default.
  end(callback) {
    this.writer.end(callback);
  }

  erase() {
    if (this.lines === 0) return '';
    return `\r${this.lines > 1 ? `\x1b[${this.lines - 1}A` : ''}\x1b[J`;
  }
}

module.exports = { InlineRegion };
