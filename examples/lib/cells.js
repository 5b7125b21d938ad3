'use strict';
// The cell grid the demo draws into: a Uint32Array of [code point, style]
// pairs, as the module takes it, with helpers that keep wide characters
// whole (a double-width character is always followed by its continuation
// cell, and no continuation cell is left without its character).

const WIDE_CONTINUATION = 0x110000;
const DEFAULT_COLOUR = 255;
const SPACE = 0x20;

const Attr = Object.freeze({
  BOLD: 1 << 16,
  FAINT: 1 << 17,
  ITALIC: 1 << 18,
  UNDERLINE: 1 << 19,
  BLINK: 1 << 20,
  INVERSE: 1 << 21,
  HIDDEN: 1 << 22,
  CROSSED_OUT: 1 << 23,
});

function style(fg = DEFAULT_COLOUR, bg = DEFAULT_COLOUR, attrs = 0) {
  return (fg | (bg << 8) | attrs) >>> 0;
}

// The double-width characters this demo draws from: the CJK, kana, hangul
// and fullwidth blocks, and the few emoji it shows. The module classifies
// every character by East Asian Width; these are all Wide or Fullwidth there
// and in common terminals, so the continuation cells line up everywhere.
const WIDE_RANGES = [
  [0x1100, 0x115f], [0x2e80, 0x303e], [0x3041, 0x33ff], [0x3400, 0x4dbf], [0x4e00, 0x9fff],
  [0xa000, 0xa4cf], [0xac00, 0xd7a3], [0xf900, 0xfaff], [0xfe30, 0xfe4f], [0xff00, 0xff60],
  [0xffe0, 0xffe6], [0x20000, 0x2fffd], [0x30000, 0x3fffd],
];
const WIDE_EMOJI = new Set([0x2728, 0x2b50, 0x1f308, 0x1f30f, 0x1f363, 0x1f389, 0x1f431, 0x1f680]);

function isWide(cp) {
  if (cp < 0x1100) return false;
  if (WIDE_EMOJI.has(cp)) return true;
  return WIDE_RANGES.some(([low, high]) => cp >= low && cp <= high);
}

function displayWidth(string) {
  let width = 0;
  for (const ch of string) width += isWide(ch.codePointAt(0)) ? 2 : 1;
  return width;
}

class Canvas {
  constructor(width, height) {
    this.resize(width, height);
  }

  resize(width, height) {
    this.width = width;
    this.height = height;
    this.cells = new Uint32Array(2 * width * height);
  }

  inside(x, y) {
    return x >= 0 && y >= 0 && x < this.width && y < this.height;
  }

  codePoint(x, y) {
    return this.cells[2 * (y * this.width + x)];
  }

  fill(x0, y0, w, h, cp, st) {
    for (let y = Math.max(0, y0); y < Math.min(this.height, y0 + h); y++) {
      for (let x = Math.max(0, x0); x < Math.min(this.width, x0 + w); x++) this.put(x, y, cp, st);
    }
  }

  // One narrow character. Overwriting half of a wide character blanks the
  // other half, so the frame never holds a broken pair.
  put(x, y, cp, st) {
    if (!this.inside(x, y)) return;
    this.breakPairAt(x, y);
    this.store(x, y, cp, st);
  }

  // A wide character and its continuation cell; a space when only one of
  // the two cells is inside the grid.
  putWide(x, y, cp, st) {
    if (!this.inside(x, y) || !this.inside(x + 1, y)) {
      this.put(this.inside(x, y) ? x : x + 1, y, SPACE, st);
      return;
    }
    this.breakPairAt(x, y);
    this.breakPairAt(x + 1, y);
    this.store(x, y, cp, st);
    this.store(x + 1, y, WIDE_CONTINUATION, st);
  }

  // Text from column x, clipped to the columns [left, right) and the grid.
  // A wide character cut by either edge shows its visible half as a space.
  // Returns the column after the text.
  text(x, y, string, st, { left = 0, right = this.width } = {}) {
    const from = Math.max(0, left);
    const to = Math.min(this.width, right);
    let col = x;
    for (const ch of string) {
      const cp = ch.codePointAt(0);
      const wide = isWide(cp);
      const end = col + (wide ? 2 : 1);
      if (col >= to) break;
      if (col >= from && end <= to) {
        if (wide) this.putWide(col, y, cp, st);
        else this.put(col, y, cp, st);
      } else if (wide) {
        const visible = col >= from ? col : col + 1;
        if (visible >= from && visible < to) this.put(visible, y, SPACE, st);
      }
      col = end;
    }
    return col;
  }

  store(x, y, cp, st) {
    const i = 2 * (y * this.width + x);
    this.cells[i] = cp;
    this.cells[i + 1] = st;
  }

  breakPairAt(x, y) {
    const cp = this.codePoint(x, y);
    if (cp === WIDE_CONTINUATION && x > 0 && isWide(this.codePoint(x - 1, y))) {
      this.cells[2 * (y * this.width + x - 1)] = SPACE;
    } else if (isWide(cp) && x + 1 < this.width && this.codePoint(x + 1, y) === WIDE_CONTINUATION) {
      this.cells[2 * (y * this.width + x + 1)] = SPACE;
    }
  }
}

module.exports = { Attr, Canvas, DEFAULT_COLOUR, WIDE_CONTINUATION, displayWidth, isWide, style };
