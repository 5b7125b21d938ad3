'use strict';
// Byte figures, measured with the module itself rather than estimated.
//
// The module writes an update as the UTF-8 bytes of the very string that
// renderDiff returns for the same renderer state, so the size of what was
// sent is the UTF-8 length of that string. A full redraw of a frame is what
// a renderer that has just been resized (and so believes nothing is on
// screen) returns for it.

const utf8Bytes = (text) => Buffer.byteLength(text, 'utf8');

class FullRedrawMeter {
  constructor(Renderer) {
    this.renderer = new Renderer(0, 0);
  }

  bytes(cells, width, height) {
    this.renderer.resize(width, height);
    return utf8Bytes(this.renderer.renderDiff(cells));
  }
}

module.exports = { FullRedrawMeter, utf8Bytes };
