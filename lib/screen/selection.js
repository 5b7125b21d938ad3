'use strict';
// A selection drawn over the cells at render time, without changing them:
// the cells it covers are shown inverted for the one render, then put back,
// so a selection costs only the diff of the cells whose look it changes.
const { Attr, WIDE_CONTINUATION } = require('celldelta/cells');

function checkPart(value, name) {
  if (!Number.isSafeInteger(value) || value < 0) {
    throw new RangeError(`Screen: selection.${name} must be an integer >= 0, got ${String(value)}`);
  }
  return value;
}

// A plain, frozen rectangle, or null for none.
function normaliseSelection(value) {
  if (value === null || value === undefined) return null;
  if (typeof value !== 'object') throw new TypeError(`Screen: selection must be an object or null, got ${typeof value}`);
  const { x = 0, y = 0, width = 0, height = 0 } = value;
  return Object.freeze({ x: checkPart(x, 'x'), y: checkPart(y, 'y'), width: checkPart(width, 'width'), height: checkPart(height, 'height') });
}

// Inverts the style word of every cell in the rectangle (cut to the
// buffer, widened to whole double-width characters) and returns the
// function that puts the words back.
function drawSelection(buffer, selection) {
  const stride = buffer.layout === 'rgb' ? 4 : 2;
  const cells = buffer.cells;
  const { width, height } = buffer;
  const saved = [];
  const right = Math.min(width, selection.x + selection.width);
  const bottom = Math.min(height, selection.y + selection.height);
  for (let y = selection.y; y < bottom; y++) {
    const row = y * width;
    let from = selection.x;
    while (from > 0 && from < right && cells[stride * (row + from)] === WIDE_CONTINUATION) from -= 1;
    let to = right;
    while (to > selection.x && to < width && cells[stride * (row + to)] === WIDE_CONTINUATION) to += 1;
    for (let x = from; x < to; x++) {
      const p = stride * (row + x) + 1;
      saved.push(p, cells[p]);
      cells[p] = (cells[p] ^ Attr.inverse) >>> 0;
    }
  }
  return () => {
    for (let i = 0; i < saved.length; i += 2) cells[saved[i]] = saved[i + 1];
  };
}

module.exports = { normaliseSelection, drawSelection };
