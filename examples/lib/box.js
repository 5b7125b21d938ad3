'use strict';
// A framed panel with a title: the widgets draw inside one.
const { putClipped } = require('./text.js');

const PANEL_BG = 234;
const BORDER = { fg: 67, bg: PANEL_BG };
const TITLE = { fg: 231, bg: PANEL_BG, bold: true };
const INSIDE = { fg: 252, bg: PANEL_BG };

// Draws the frame of rect {x, y, w, h} and clears its inside; returns the
// inner rect.
function drawBox(canvas, rect, title) {
  const { x, y, w, h } = rect;
  const right = x + w - 1;
  const bottom = y + h - 1;
  canvas.fill(x + 1, y + 1, w - 2, h - 2, ' ', INSIDE);
  for (let col = x + 1; col < right; col++) {
    canvas.put(col, y, '─', BORDER);
    canvas.put(col, bottom, '─', BORDER);
  }
  for (let row = y + 1; row < bottom; row++) {
    canvas.put(x, row, '│', BORDER);
    canvas.put(right, row, '│', BORDER);
  }
  canvas.put(x, y, '╭', BORDER);
  canvas.put(right, y, '╮', BORDER);
  canvas.put(x, bottom, '╰', BORDER);
  canvas.put(right, bottom, '╯', BORDER);
  if (title) putClipped(canvas, x + 2, y, ` ${title} `, TITLE, { right: right - 1 });
  return { x: x + 1, y: y + 1, w: w - 2, h: h - 2 };
}

module.exports = { PANEL_BG, INSIDE, drawBox };
