'use strict';
// Text clipped to a panel: what CellBuffer.put does at the grid's edges,
// done at the columns [left, right) of a row. A wide character cut by either
// edge shows its visible half as a space.
const { textWidth } = require('celldelta/cells');

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

// Returns the column after the text, or right if the text reaches it.
function putClipped(buffer, x, y, text, st, { left = 0, right = buffer.width } = {}) {
  if (x >= left && x + textWidth(text) <= right) return buffer.put(x, y, text, st);
  let col = x;
  for (const { segment } of graphemes.segment(text)) {
    if (col >= right) return right;
    const width = textWidth(segment);
    if (col >= left && col + width <= right) {
      buffer.put(col, y, segment, st);
    } else {
      for (let c = Math.max(col, left); c < Math.min(col + width, right); c++) buffer.put(c, y, ' ', st);
    }
    col += width;
  }
  return col;
}

module.exports = { putClipped };
