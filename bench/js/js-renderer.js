'use strict';
// The renderer a user would write in plain JavaScript instead of loading the
// native module: same class shape, same update bytes. It is the baseline the
// benchmark measures the native module against, so it is written for speed:
//   - unchanged rows are skipped with one Buffer comparison each, over Buffer
//     views of the Uint32Arrays' bytes, before any cell is looked at;
//   - the update is assembled in one reusable Buffer with hand-written UTF-8
//     and decimal encoding: no string is made per cell or per sequence;
//   - the character width is one indexed load from a typed-array table.
//
// Width limit: the table below lists the main East Asian Wide and Fullwidth
// ranges by hand, not every one of them. It is exact for ASCII, Latin, Greek,
// Cyrillic, box drawing, the Hangul Jamo leading consonants, CJK symbols and
// punctuation, kana, CJK ideographs (all planes), Hangul syllables, the
// fullwidth forms and the emoji and symbols the self-check names; rarer
// symbols and newer emoji may be counted 1 where a full Unicode table says 2.
// The benchmark frames draw only characters from the exact part.
const fs = require('node:fs');

const WIDE_CONTINUATION = 0x110000;

// Inclusive ranges of two-column characters (East Asian Wide and Fullwidth).
const WIDE_RANGES = [
  [0x1100, 0x115f], [0x231a, 0x231b], [0x2329, 0x232a], [0x23e9, 0x23ec],
  [0x23f0, 0x23f0], [0x23f3, 0x23f3], [0x25fd, 0x25fe], [0x2614, 0x2615],
  [0x2648, 0x2653], [0x267f, 0x267f], [0x2693, 0x2693], [0x26a1, 0x26a1],
  [0x26aa, 0x26ab], [0x26bd, 0x26be], [0x26c4, 0x26c5], [0x26ce, 0x26ce],
  [0x26d4, 0x26d4], [0x26ea, 0x26ea], [0x26f2, 0x26f3], [0x26f5, 0x26f5],
  [0x26fa, 0x26fa], [0x26fd, 0x26fd], [0x2705, 0x2705], [0x270a, 0x270b],
  [0x2728, 0x2728], [0x274c, 0x274c], [0x274e, 0x274e], [0x2753, 0x2755],
  [0x2757, 0x2757], [0x2795, 0x2797], [0x27b0, 0x27b0], [0x27bf, 0x27bf],
  [0x2b1b, 0x2b1c], [0x2b50, 0x2b50], [0x2b55, 0x2b55],
  [0x2e80, 0x2e99], [0x2e9b, 0x2ef3], [0x2f00, 0x2fd5], [0x2ff0, 0x2ffb],
  [0x3000, 0x303e], [0x3041, 0x3096], [0x3099, 0x30ff], [0x3105, 0x312f],
  [0x3131, 0x318e], [0x3190, 0x31e3], [0x31f0, 0x321e], [0x3220, 0x3247],
  [0x3250, 0x4dbf], [0x4e00, 0xa48c], [0xa490, 0xa4c6], [0xa960, 0xa97c],
  [0xac00, 0xd7a3], [0xf900, 0xfaff], [0xfe10, 0xfe19], [0xfe30, 0xfe52],
  [0xfe54, 0xfe66], [0xfe68, 0xfe6b], [0xff01, 0xff60], [0xffe0, 0xffe6],
  [0x1f004, 0x1f004], [0x1f0cf, 0x1f0cf], [0x1f18e, 0x1f18e],
  [0x1f191, 0x1f19a], [0x1f200, 0x1f202], [0x1f210, 0x1f23b],
  [0x1f240, 0x1f248], [0x1f250, 0x1f251], [0x1f300, 0x1f320],
  [0x1f32d, 0x1f335], [0x1f337, 0x1f37c], [0x1f37e, 0x1f393],
  [0x1f3a0, 0x1f3ca], [0x1f3cf, 0x1f3d3], [0x1f3e0, 0x1f3f0],
  [0x1f3f4, 0x1f3f4], [0x1f3f8, 0x1f43e], [0x1f440, 0x1f440],
  [0x1f442, 0x1f4fc], [0x1f4ff, 0x1f53d], [0x1f54b, 0x1f54e],
  [0x1f550, 0x1f567], [0x1f57a, 0x1f57a], [0x1f595, 0x1f596],
  [0x1f5a4, 0x1f5a4], [0x1f5fb, 0x1f64f], [0x1f680, 0x1f6c5],
  [0x1f6cc, 0x1f6cc], [0x1f6d0, 0x1f6d2], [0x1f6eb, 0x1f6ec],
  [0x1f7e0, 0x1f7eb], [0x1f90c, 0x1f93a], [0x1f93c, 0x1f945],
  [0x1f947, 0x1f9ff], [0x20000, 0x2fffd], [0x30000, 0x3fffd],
];

// Above this limit every character counts one column.
const TABLE_LIMIT = 0x40000;
const WIDTHS = buildWidthTable();

function buildWidthTable() {
  const table = new Uint8Array(TABLE_LIMIT).fill(1);
  for (const [first, last] of WIDE_RANGES) table.fill(2, first, last + 1);
  table[0x17d8] = 3;
  return table;
}

// SGR numbers for attribute bits 0..7 (bit 5 is inverse, SGR 7; 6 is unused).
const ATTRIBUTE_SGR = [0x31, 0x32, 0x33, 0x34, 0x35, 0x37, 0x38, 0x39];

// Worst case for one cell: a cursor sequence with two five-digit numbers (14),
// a reset and all eight attributes (36), two indexed colours (22) and a
// four-byte character.
const MAX_CELL_BYTES = 14 + 36 + 22 + 4;
const INITIAL_OUTPUT_BYTES = 8192;
const EMPTY_UPDATE = '\x1b[0m';

function toU16(value, name) {
  if (typeof value !== 'number') throw new TypeError(`${name} must be a number`);
  const n = value >>> 0;
  if (n > 0xffff) throw new RangeError(`${name} must be at most 65535`);
  return n;
}

function freshFrame(width, height) {
  return new Uint32Array(2 * width * height).fill(0xffffffff);
}

function bytesOf(words) {
  return Buffer.from(words.buffer, words.byteOffset, words.byteLength);
}

// Writes n (0..99999) in decimal at out[p]; returns the position after it.
function writeDecimal(out, p, n) {
  if (n < 10) {
    out[p] = 0x30 + n;
    return p + 1;
  }
  if (n < 100) {
    const t = (n * 205) >> 11; // n / 10 for n < 1029
    out[p] = 0x30 + t;
    out[p + 1] = 0x30 + n - 10 * t;
    return p + 2;
  }
  if (n < 1000) {
    const h = (n * 41) >> 12; // n / 100 for n < 1000
    const r = n - 100 * h;
    const t = (r * 205) >> 11;
    out[p] = 0x30 + h;
    out[p + 1] = 0x30 + t;
    out[p + 2] = 0x30 + r - 10 * t;
    return p + 3;
  }
  let div = n >= 10000 ? 10000 : 1000;
  while (div > 0) {
    const d = (n / div) | 0;
    out[p++] = 0x30 + d;
    n -= d * div;
    div = (div / 10) | 0;
  }
  return p;
}

// Writes "\e[0m" at out[p]; returns the position after it.
function writeReset(out, p) {
  out[p] = 0x1b;
  out[p + 1] = 0x5b;
  out[p + 2] = 0x30;
  out[p + 3] = 0x6d;
  return p + 4;
}

// Writes "\e[<base>8;5;<index>m", or "\e[<base>9m" for the default colour
// 255, where base is the digit '3' for foreground and '4' for background.
function writeColour(out, p, base, index) {
  out[p++] = 0x1b;
  out[p++] = 0x5b;
  out[p++] = base;
  if (index === 255) {
    out[p++] = 0x39;
  } else {
    out[p++] = 0x38;
    out[p++] = 0x3b;
    out[p++] = 0x35;
    out[p++] = 0x3b;
    p = writeDecimal(out, p, index);
  }
  out[p++] = 0x6d;
  return p;
}

function writeUtf8(out, p, ch) {
  if (ch < 0x80) {
    out[p++] = ch;
  } else if (ch < 0x800) {
    out[p++] = 0xc0 | (ch >> 6);
    out[p++] = 0x80 | (ch & 0x3f);
  } else if (ch < 0x10000) {
    out[p++] = 0xe0 | (ch >> 12);
    out[p++] = 0x80 | ((ch >> 6) & 0x3f);
    out[p++] = 0x80 | (ch & 0x3f);
  } else {
    out[p++] = 0xf0 | (ch >> 18);
    out[p++] = 0x80 | ((ch >> 12) & 0x3f);
    out[p++] = 0x80 | ((ch >> 6) & 0x3f);
    out[p++] = 0x80 | (ch & 0x3f);
  }
  return p;
}

class JsRenderer {
  constructor(width, height) {
    this._width = toU16(width, 'width');
    this._height = toU16(height, 'height');
    this._rowOffset = 0;
    this._installFrame(freshFrame(this._width, this._height));
    this._out = Buffer.allocUnsafe(INITIAL_OUTPUT_BYTES);
  }

  get width() {
    return this._width;
  }

  get height() {
    return this._height;
  }

  resize(width, height) {
    const w = toU16(width, 'width');
    const h = toU16(height, 'height');
    this._width = w;
    this._height = h;
    this._installFrame(freshFrame(w, h));
  }

  setRowOffset(offset) {
    this._rowOffset = toU16(offset, 'offset');
  }

  renderDiff(cells) {
    const length = this._encode(cells);
    return length === 4 ? EMPTY_UPDATE : this._out.toString('utf8', 0, length);
  }

  // Writes the update straight from the Buffer: no string is made at all.
  render(cells) {
    writeAll(this._out, this._encode(cells));
  }

  writeRaw(text) {
    if (typeof text !== 'string') throw new TypeError('text must be a string');
    if (text.length !== 0) writeAll(Buffer.from(text, 'utf8'), -1);
  }

  _installFrame(frame) {
    this._prev = frame;
    this._prevBytes = bytesOf(frame);
  }

  _reserve(p, extra) {
    if (p + extra <= this._out.length) return;
    let size = this._out.length * 2;
    while (size < p + extra) size *= 2;
    const grown = Buffer.allocUnsafe(size);
    this._out.copy(grown, 0, 0, p);
    this._out = grown;
  }

  // Encodes the update into this._out; returns its length in bytes.
  _encode(cells) {
    if (!(cells instanceof Uint32Array)) throw new TypeError('cells must be a Uint32Array');
    let out = this._out;
    let p = writeReset(out, 0);
    const width = this._width;
    const total = width * this._height;
    if (total === 0) return p;
    if (cells.length < 2 * total) {
      throw new RangeError(`cells holds ${cells.length} words, the grid needs ${2 * total}`);
    }
    const prev = this._prev;
    const prevBytes = this._prevBytes;
    const cellBytes = Buffer.from(cells.buffer, cells.byteOffset, 8 * total);
    const rowBytes = 8 * width;
    const rowReserve = width * MAX_CELL_BYTES;
    const rowOffset = this._rowOffset;
    let attrs = 0;
    let fg = 255;
    let bg = 255;
    // -1 for "no row yet"; the cursor is taken to stand at lastCol + 1.
    let lastRow = -1;
    let lastCol = -1;

    for (let y = 0, start = 0; y < this._height; y++, start += rowBytes) {
      if (prevBytes.compare(cellBytes, start, start + rowBytes, start, start + rowBytes) === 0) continue;
      if (p + rowReserve > out.length) {
        this._reserve(p, rowReserve);
        out = this._out;
      }
      const end = 2 * (y + 1) * width;
      for (let k = 2 * y * width, x = 0; k < end; k += 2, x++) {
        const cp = cells[k];
        const st = cells[k + 1];
        if (cp === prev[k] && st === prev[k + 1]) continue;
        prev[k] = cp;
        prev[k + 1] = st;
        if (cp === WIDE_CONTINUATION) {
          lastRow = y;
          lastCol = x;
          continue;
        }
        if (x !== lastCol + 1 || y !== lastRow) {
          out[p++] = 0x1b;
          out[p++] = 0x5b;
          p = writeDecimal(out, p, (y + rowOffset + 1) & 0xffff);
          out[p++] = 0x3b;
          p = writeDecimal(out, p, x + 1);
          out[p++] = 0x48;
        }
        let ch = cp;
        let columns = 1;
        if (ch < 0xa0) {
          if (ch === 0) ch = 0x20;
        } else if (ch >= 0xd800 && (ch < 0xe000 || ch > 0x10ffff)) {
          ch = 0x20;
        } else {
          columns = columnCount(ch);
        }
        const a = (st >>> 16) & 0xff;
        if (a !== attrs) {
          if (attrs !== 0 || a === 0) {
            p = writeReset(out, p);
            fg = 255;
            bg = 255;
          }
          for (let bit = 0; bit < 8; bit++) {
            if ((a >> bit) & 1) {
              out[p++] = 0x1b;
              out[p++] = 0x5b;
              out[p++] = ATTRIBUTE_SGR[bit];
              out[p++] = 0x6d;
            }
          }
          attrs = a;
        }
        const f = st & 0xff;
        if (f !== fg) {
          p = writeColour(out, p, 0x33, f);
          fg = f;
        }
        const b = (st >>> 8) & 0xff;
        if (b !== bg) {
          p = writeColour(out, p, 0x34, b);
          bg = b;
        }
        p = writeUtf8(out, p, ch);
        lastCol = x + columns - 1;
        lastRow = y;
      }
    }
    return p;
  }
}

// Writes bytes [0, length) of buf to descriptor 1 (length -1: all of it);
// write failures are dropped, as the native module does.
function writeAll(buf, length) {
  let left = length < 0 ? buf.length : length;
  let offset = 0;
  try {
    while (left > 0) {
      const n = fs.writeSync(1, buf, offset, left);
      offset += n;
      left -= n;
    }
  } catch {
    // A closed or broken standard output loses the frame, nothing more.
  }
}

// Columns a character takes standing alone, as the encoder counts it (at
// least 1); exported for the self-check.
function columnCount(ch) {
  return ch < 0xa0 || ch >= TABLE_LIMIT ? 1 : WIDTHS[ch];
}

module.exports = { JsRenderer, WIDE_CONTINUATION, columnCount };
