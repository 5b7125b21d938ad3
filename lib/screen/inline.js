'use strict';
// An inline screen: a live region of rows below where the shell left the
// cursor, drawn through the inline region of the string-frame writer of
// celldelta/ansi, which diffs each frame against what it drew, commits the
// lines logged above the region into the scrollback once, and follows
// resizes. The buffer's rows are turned into the region's lines (text with
// SGR and OSC 8), as a string-frame framework would write them.
//
// This file is the one seam between the screen and the writer's machinery.
const { EventEmitter } = require('node:events');
const { InlineRegion } = require('../ansi/inline-region.js');
const { rowText, drawnRows } = require('./row-text.js');

class InlineSurface {
  #region;
  #output;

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
    this.#region = new InlineRegion({ output, colors, synchronized });
  }

  // The buffer's rows as the region, the cursor placed in it.
  frame(buffer, rows, cursor) {
    const count = drawnRows(buffer, rows, cursor);
    const lines = [];
    for (let y = 0; y < count; y++) lines.push(rowText(buffer, y));
    this.#region.draw(lines.join('\n'), cursor.visible ? cursor : null);
    this.#region.flush();
  }

  // Lines above the region, once, then the region again below them.
  log(text) {
    this.#region.log(text.replace(/\r?\n$/, '').replace(/\r\n/g, '\n'));
    this.#region.flush();
  }

  resized() {
    this.#output.emit('resize');
  }

  repaint() {
    this.#region.repaint();
  }

  // The last frame stays; the cursor goes to the start of the row below it.
  end() {
    this.#region.end();
  }
}

module.exports = { InlineSurface };
