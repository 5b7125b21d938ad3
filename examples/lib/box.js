'use strict';
// A framed panel with a title: the widgets draw inside one.
const { Attr, style } = require('./cells.js');

const PANEL_BG = 234;
const BORDER = style(67, PANEL_BG);
const TITLE = style(231, PANEL_BG, Attr.BOLD);
const INSIDE = style(252, PANEL_BG);

// Draws the frame of rect {x, y, w, h} and clears its inside; returns the
// inner rect.
function drawBox(canvas, rect, title) {
  const { x, y, w, h } = rect;
  const right = x + w - 1;
  const bottom = y + h - 1;
  canvas.fill(x + 1, y + 1, w - 2, h - 2, 0x20, INSIDE);
  for (let col = x + 1; col < right; col++) {
    canvas.put(col, y, 0x2500, BORDER);
    canvas.put(col, bottom, 0x2500, BORDER);
  }
  for (let row = y + 1; row < bottom; row++) {
    canvas.put(x, row, 0x2502, BORDER);
    canvas.put(right, row, 0x2502, BORDER);
  }
  canvas.put(x, y, 0x256d, BORDER);
  canvas.put(right, y, 0x256e, BORDER);
  canvas.put(x, bottom, 0x2570, BORDER);
  canvas.put(right, bottom, 0x256f, BORDER);
  if (title) canvas.text(x + 2, y, ` ${title} `, TITLE, { right: right - 1 });
  return { x: x + 1, y: y + 1, w: w - 2, h: h - 2 };
}

module.exports = { PANEL_BG, INSIDE, drawBox };
