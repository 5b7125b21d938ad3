'use strict';
// The renderer a user would write in plain JavaScript instead of loading the
// native module: same class shape, same update bytes. It is the baseline the
// benchmark measures the native module against, so it is written for speed:
//   - unchanged rows are skipped with one Buffer comparison each, over Buffer
//     views of the Uint32Arrays' bytes, before any cell is looked at;
//   - the update is assembled in one reusable Buffer with hand-written UTF-8
//     and decimal encoding: no string is made per cell or per sequence;
//   - the character width is one indexed load from a typed-array table,
//     expanded from the package's own width data (char-width-table.js), so
//     it counts every character as the native encoder does.
const fs = require('node:fs');
const widthData = require('../../lib/cells/char-width-table.js');

const WIDE_CONTINUATION = 0x110000;

// Code points from this limit on all have the same width.
const TABLE_LIMIT = widthData.limit;
const TAIL_WIDTH = widthData.tail & 3;
const WIDTHS = buildWidthTable();

// One byte per code point below TABLE_LIMIT: the width bits of the data.
function buildWidthTable() {
  const { blockShift, index, blocks } = widthData;
  const table = new Uint8Array(TABLE_LIMIT);
  for (let cp = 0; cp < TABLE_LIMIT; cp++) {
    table[cp] = blocks[(index[cp >> blockShift] << blockShift) | (cp & ((1 << blockShift) - 1))] & 3;
  }
  return table;
}

// SGR numbers for attribute bits 0..7 (bit 5 is inverse, SGR 7; 6 is unused).
const ATTRIBUTE_SGR = [0x31, 0x32, 0x33, 0x34, 0x35, 0x37, 0x38, 0x39];

// Worst case for one cell: a cursor sequence with two five-digit numbers (14),
// a reset and all eight attributes (36), two indexed colours (22) and a
// four-byte character, with up to two spaces after it (U+17D8).
const MAX_CELL_BYTES = 14 + 36 + 22 + 4 + 2;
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
        // The right half of a wide character moves no tracker: after the
        // wide character the cursor already stands past it, and a cell next
        // to a continuation cell changed alone gets a cursor sequence.
        if (cp === WIDE_CONTINUATION) continue;
        if (x !== lastCol + 1 || y !== lastRow) {
          out[p++] = 0x1b;
          out[p++] = 0x5b;
          p = writeDecimal(out, p, (y + rowOffset + 1) & 0xffff);
          out[p++] = 0x3b;
          p = writeDecimal(out, p, x + 1);
          out[p++] = 0x48;
        }
        // Controls, non-characters, zero-width characters and characters
        // wider than what is left of the row are drawn as a space.
        let ch = cp;
        let columns = 1;
        if (ch < 0xa0) {
          if (ch < 0x20 || ch >= 0x7f) ch = 0x20;
        } else if (ch >= 0xd800 && (ch < 0xe000 || ch > 0x10ffff)) {
          ch = 0x20;
        } else {
          columns = ch < TABLE_LIMIT ? WIDTHS[ch] : TAIL_WIDTH;
          if (columns === 0 || columns > width - x) {
            ch = 0x20;
            columns = 1;
          } else if (columns > 2 && columns + 2 > width - x) {
            // U+17D8 with too little room for its two spaces on a terminal
            // that advances 3: spaces over all 3 columns.
            ch = 0x20;
          }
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
        // U+17D8, counted 3 columns, advances most terminals by 1: spaces
        // cover the rest, and the cursor is then taken as unknown.
        if (columns > 2) {
          for (let k = 1; k < columns; k++) out[p++] = 0x20;
          lastRow = -1;
        }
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

// Columns a character takes standing alone, as the encoder counts it (a
// zero-width character, drawn as a space, counts 1); exported for the
// self-check.
function columnCount(ch) {
  return ch < 0xa0 ? 1 : (ch < TABLE_LIMIT ? WIDTHS[ch] : TAIL_WIDTH) || 1;
}

module.exports = { JsRenderer, WIDE_CONTINUATION, columnCount };
