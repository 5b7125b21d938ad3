'use strict';
// Byte figures, measured with the module itself rather than estimated.
//
// The module writes an update as the UTF-8 bytes of the very string that
// renderDiff returns for the same renderer state, so the size of what was
// sent is the UTF-8 length of that string. A full redraw of a frame is what
// a renderer that has just been resized (and so believes nothing is on
// screen) returns for it.
const { README_URI } = require('./widgets/styles.js');

// What the screen gives its renderer, in the layout the demo draws.
const DEMO_RENDERER = Object.freeze({ layout: 'rgb', compact: true, fullWidth: true });
// The links the scene draws, in the order it first draws them.
const LINKS = [README_URI];

const utf8Bytes = (text) => Buffer.byteLength(text, 'utf8');

// A renderer that encodes the demo's frames as the one drawing them does.
// The cells hold link ids of the drawing renderer's table, which gives them
// out from 1 in order; this one is given the same URIs in the same order,
// so the same ids mean the same links.
function measuringRenderer(Renderer, width, height, options = {}) {
  const renderer = new Renderer(width, height, { ...DEMO_RENDERER, ...options });
  LINKS.forEach((uri, i) => {
    if (renderer.hyperlink(uri) !== i + 1) throw new Error(`the link table gave ${uri} another id`);
  });
  return renderer;
}

class FullRedrawMeter {
  constructor(Renderer, options) {
    this.renderer = measuringRenderer(Renderer, 0, 0, options);
  }

  bytes(cells, width, height) {
    this.renderer.resize(width, height);
    return utf8Bytes(this.renderer.renderDiff(cells));
  }
}

module.exports = { DEMO_RENDERER, FullRedrawMeter, LINKS, measuringRenderer, utf8Bytes };
