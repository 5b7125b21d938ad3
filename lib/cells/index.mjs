// celldelta/cells as an ES module: the same objects as cells.js.
import cells from './index.js';

export const {
  Attr, CellBuffer, DEFAULT_COLOR, WIDE_CONTINUATION, charWidth, colorDepth, paletteColor, parseColor, rgbColor, style, textWidth,
} = cells;
