'use strict';
// Text into cells: a grid of [code point, style] words in the layout that
// Renderer draws, written from strings grapheme by grapheme with the column
// counts the renderer uses, so that what the renderer counts, the terminal
// shows, and no double-width character is ever left half.
//
// Speed: put is on the way of every frame, so printable ASCII takes a loop
// of its own, and other text goes through cells/graphemes.js, which avoids
// Intl.Segmenter and String.prototype.normalize for all but rare text.
const {
  BASE, BREAK, SPACE, WIDTH_BITS, classOf, codePointAt, glyphs, kindOf, measure, onlyGlyph, read, readGlyphs, unitsOf,
} = require('./graphemes.js');
const { asciiTable } = require('./ascii.js');
const { checkInteger, checkSide, checkText, checkWord, describe } = require('./arguments.js');
const { refuseUnknownOptions } = require('../common/unknown-options.js');
const { PALETTE, colorDepth, paletteColor, parseColor, rgbColor } = require('./colors.js');
const { Attr, basicStyle } = require('./styles.js');
const { defineRgbBuffer } = require('./rgb-buffer.js');

const WIDE_CONTINUATION = 0x110000;
const DEFAULT_COLOR = 255;
const DEFAULT_STYLE = 0xffff;

// Text units copied out of a string in one native call: reading a typed
// array is cheaper than charCodeAt, which checks the string's shape each time.
let unitBytes = Buffer.alloc(512);
let copied = new Uint16Array(unitBytes.buffer, unitBytes.byteOffset, 256);
let copiedPairs = new Uint32Array(unitBytes.buffer, unitBytes.byteOffset, 128);

// Copies text[0, to) to copied[0, to) and returns to. (Writing from a slice
// of the text instead would make V8 flatten the slice into a new string.)
function copyUnits(text, to) {
  if (copied.length < to) {
    unitBytes = Buffer.alloc(2 * Math.max(to + 1, 2 * copied.length));
    copied = new Uint16Array(unitBytes.buffer, unitBytes.byteOffset, unitBytes.length >> 1);
    copiedPairs = new Uint32Array(unitBytes.buffer, unitBytes.byteOffset, unitBytes.length >> 2);
  }
  unitBytes.write(text, 0, 2 * to, 'utf16le');
  return to;
}

// Four units, read as two pairs, are all printable ASCII: no unit above
// 0x7F, every unit plus 0x60 reaching 0x80 (so at least 0x20), no unit plus
// 1 reaching it (so not 0x7F). Each unit is below 0x80 when the sums are
// looked at, so no sum carries into the next unit.
function printableQuad(a, b) {
  return ((a | b) & 0xff80ff80) === 0 &&
    ((a + 0x00600060) & (b + 0x00600060) & 0x00800080) === 0x00800080 &&
    (((a + 0x00010001) | (b + 0x00010001)) & 0x00800080) === 0;
}

// Writes the printable ASCII of copied[from, to) to cells q, q + 1, ... of
// cells64 (one double per cell, from the style's table, or words one by one
// when it has none) until a unit that is not; returns where it stopped. Four
// at a time while it can.
function writeAscii(cells64, from, to, q, st, table) {
  const units = copied;
  let j = from;
  if (table === null) {
    const words = new Uint32Array(cells64.buffer, cells64.byteOffset, 2 * cells64.length);
    for (; j < to; j++) {
      const c = units[j];
      if ((c - 0x20) >>> 0 >= 0x5f) break;
      words[2 * (q + j - from)] = c;
      words[2 * (q + j - from) + 1] = st;
    }
    return j;
  }
  let k = q;
  if (j & 1 && j < to && (units[j] - 0x20) >>> 0 < 0x5f) cells64[k++] = table[units[j++]];
  if ((j & 1) === 0) {
    const pairs = copiedPairs;
    for (; j + 4 <= to; j += 4) {
      const a = pairs[j >> 1];
      const b = pairs[(j >> 1) + 1];
      if (!printableQuad(a, b)) break;
      cells64[k] = table[a & 0x7f];
      cells64[k + 1] = table[a >>> 16];
      cells64[k + 2] = table[b & 0x7f];
      cells64[k + 3] = table[b >>> 16];
      k += 4;
    }
  }
  for (; j < to; j++) {
    const c = units[j];
    if ((c - 0x20) >>> 0 >= 0x5f) break;
    cells64[k++] = table[c];
  }
  return j;
}

// Runs of ASCII are read from the string up to this many characters and
// from a copy beyond: for fewer, copying the text out costs more than it
// saves.
const SHORT_RUN = 16;

// writeAscii for a few characters, straight from the string, to the words
// of cells from word p on.
function writeShortAscii(cells, text, i, stop, p, st) {
  let j = i;
  for (; j < stop; j++) {
    const c = text.charCodeAt(j);
    if ((c - 0x20) >>> 0 >= 0x5f) break;
    cells[p] = c;
    cells[p + 1] = st;
    p += 2;
  }
  return j;
}

// --- Arguments -------------------------------------------------------------

const checkStyle = (value) => checkWord(value, 'style', 'a style word');

const LAYOUTS = new Set(['basic', 'rgb']);

function checkLayout(options, name) {
  if (options === undefined) return 'basic';
  if (options === null || typeof options !== 'object') throw new TypeError(`${name} must be an object, got ${describe(options)}`);
  const { layout = 'basic' } = options;
  if (!LAYOUTS.has(layout)) throw new TypeError(`layout must be 'basic' or 'rgb', got ${describe(layout)}`);
  return layout;
}

// The renderer a buffer takes its hyperlink and cluster numbers from: one of
// the same layout, so that its cells fit.
function checkRenderer(renderer, layout) {
  if (renderer === undefined) return null;
  if (renderer === null || typeof renderer.hyperlink !== 'function' || typeof renderer.grapheme !== 'function') {
    throw new TypeError(`renderer must be a Renderer, got ${describe(renderer)}`);
  }
  if (renderer.layout !== undefined && renderer.layout !== layout) {
    throw new TypeError(`the renderer draws the ${renderer.layout} layout, the buffer is asked for the ${layout} layout`);
  }
  return renderer;
}

// A region of the buffer: all of it when left out; one that reaches past
// the edges is cut to them.
function checkRegion(region, width, height) {
  if (region === undefined) return { x: 0, y: 0, width, height };
  if (region === null || typeof region !== 'object') throw new TypeError(`region must be an object, got ${describe(region)}`);
  refuseUnknownOptions('text', region, ['x', 'y', 'width', 'height']);
  const { x = 0, y = 0 } = region;
  checkInteger(x, 'x');
  checkInteger(y, 'y');
  const w = region.width ?? width - x;
  const h = region.height ?? height - y;
  checkInteger(w, 'width');
  checkInteger(h, 'height');
  if (w < 0 || h < 0) throw new RangeError(`region width and height must be >= 0, got ${w} x ${h}`);
  const left = Math.max(0, x);
  const top = Math.max(0, y);
  return {
    x: left,
    y: top,
    width: Math.max(0, Math.min(width, x + w) - left),
    height: Math.max(0, Math.min(height, y + h) - top),
  };
}

// A double-width character once, whichever of its cells the region holds;
// a cluster whole; trailing blanks dropped, except on a row that goes on in
// the next one (wrapped, to the right edge), which is joined without a
// newline, as terminals copy a line they wrapped.
function regionText(buffer, { x, y, width, height }) {
  const lines = [];
  let line = '';
  const right = x + width;
  for (let row = y; row < y + height; row++) {
    let text = '';
    if (width > 0 && buffer.charAt(x, row) === '' && x > 0) text += buffer.charAt(x - 1, row);
    for (let col = x; col < right; col++) text += buffer.charAt(col, row);
    const joined = row < y + height - 1 && right === buffer.width && buffer.isWrapped(row);
    line += joined ? text : text.replace(/ +$/, '');
    if (joined) continue;
    lines.push(line);
    line = '';
  }
  return lines.join('\n');
}

// --- Public functions ------------------------------------------------------

function style(options = {}) {
  return basicStyle(options);
}

function charWidth(codePoint) {
  checkInteger(codePoint, 'codePoint');
  if (codePoint < 0 || codePoint > 0x10ffff) {
    throw new RangeError(`codePoint must be from 0 to 0x10FFFF, got ${codePoint}`);
  }
  return classOf(codePoint) & WIDTH_BITS;
}

function textWidth(text, options = undefined) {
  checkText(text, 'text');
  return measure(text, checkLayout(options, 'options') === 'rgb');
}

// --- The buffer ------------------------------------------------------------

class CellBuffer {
  constructor(width, height, options = undefined) {
    checkSide(width, 'width');
    checkSide(height, 'height');
    const layout = checkLayout(options, 'options');
    if (options !== undefined) refuseUnknownOptions('CellBuffer', options, ['layout', 'renderer']);
    const renderer = checkRenderer(options?.renderer, layout);
    if (layout === 'rgb' && new.target === CellBuffer) return new RgbCellBuffer(width, height, renderer);
    this._allocate(width, height);
    this.clear();
  }

  get layout() {
    return 'basic';
  }

  get width() {
    return this._width;
  }

  get height() {
    return this._height;
  }

  get cells() {
    return this._cells;
  }

  put(x, y, text, st = DEFAULT_STYLE) {
    checkInteger(x, 'x');
    checkInteger(y, 'y');
    checkText(text, 'text');
    st = checkStyle(st);
    const width = this._width;
    if (y < 0 || y >= this._height) return Math.min(x + measure(text, false, Math.max(x, width) - x), Math.max(x, width));
    const row = 2 * y * width;
    const n = text.length;
    let col = x;
    let i = 0;
    let first = -1;
    let copiedTo = 0; // text[0, copiedTo) is in copied
    let table = null;
    while (i < n && col < width) {
      if (col >= 0) {
        // Printable ASCII. The last character of the run is written again the
        // long way when what follows might be a mark on it.
        if ((text.charCodeAt(i) - 0x20) >>> 0 < 0x5f) {
          if (first < 0) first = this._detachLeft(row, col);
          const stop = Math.min(n, i + width - col);
          let end = writeShortAscii(this._cells, text, i, Math.min(stop, i + SHORT_RUN), row + 2 * col, st);
          if (end === i + SHORT_RUN && end < stop) {
            // A long run: the text is copied out, once per call, as far as
            // the row can take.
            if (stop > copiedTo) {
              copiedTo = copyUnits(text, stop);
              table = asciiTable(st);
            }
            end = writeAscii(this._cells64, end, stop, row / 2 + col + SHORT_RUN, st, table);
          }
          if (end < n && text.charCodeAt(end) >= 0x300) end -= 1;
          if (end > i) {
            col += end - i;
            i = end;
            continue;
          }
        }
        // Other characters standing alone: a base followed by a base, a break
        // or the end of the text.
        const cp = codePointAt(text, i);
        const cls = cp < 0 ? -1 : classOf(cp);
        if (kindOf(cls) === BASE && (cls & WIDTH_BITS) !== 0) {
          const units = unitsOf(cp);
          const next = i + units < n ? codePointAt(text, i + units) : 0x20;
          const nextKind = next < 0 ? BASE : kindOf(classOf(next));
          if (nextKind === BASE || nextKind === BREAK) {
            if (first < 0) first = this._detachLeft(row, col);
            col = this._place(row, col, width, cp, cls & WIDTH_BITS, st);
            i += units;
            continue;
          }
        }
      }
      i = readGlyphs(text, i);
      for (let k = 0; k < read.count && col < width; k++) {
        const columns = glyphs[2 * k + 1];
        if (first < 0 && col + columns > 0) first = this._detachLeft(row, Math.max(col, 0));
        col = this._place(row, col, width, glyphs[2 * k], columns, st);
      }
    }
    if (first >= 0) this._detachRight(row, col);
    return col;
  }

  fill(x, y, width, height, char = ' ', st = DEFAULT_STYLE) {
    checkInteger(x, 'x');
    checkInteger(y, 'y');
    checkInteger(width, 'width');
    checkInteger(height, 'height');
    checkText(char, 'char');
    st = checkStyle(st);
    const glyph = onlyGlyph(char, false);
    if (glyph === null) throw new RangeError(`char must be one character, got ${describe(char)}`);
    const [cp, columns] = glyph;
    const right = Math.min(this._width, x + width);
    const left = Math.max(0, x);
    if (left >= right) return;
    for (let row = Math.max(0, y); row < Math.min(this._height, y + height); row++) {
      const base = 2 * row * this._width;
      this._detachLeft(base, left);
      // From the last character that reaches the grid, not from far left.
      let col = x < left ? x + Math.floor((left - x) / columns) * columns : x;
      while (col < right) col = this._place(base, col, right, cp, columns, st);
      this._detachRight(base, col);
    }
  }

  clear(st = DEFAULT_STYLE) {
    st = checkStyle(st);
    this._wrapped = null;
    const table = asciiTable(st);
    if (table !== null) {
      this._cells64.fill(table[SPACE]);
      return;
    }
    const cells = this._cells;
    for (let p = 0; p < cells.length; p += 2) {
      cells[p] = SPACE;
      cells[p + 1] = st;
    }
  }

  resize(width, height) {
    checkSide(width, 'width');
    checkSide(height, 'height');
    const old = this._cells;
    const oldWidth = this._width;
    const oldHeight = this._height;
    const wrapped = this._wrapped;
    this._allocate(width, height);
    this.clear();
    this._keepWrapped(wrapped, oldWidth);
    const keep = Math.min(width, oldWidth);
    for (let y = 0; y < Math.min(height, oldHeight); y++) {
      this._cells.set(old.subarray(2 * y * oldWidth, 2 * (y * oldWidth + keep)), 2 * y * width);
      if (keep > 0 && keep < oldWidth && old[2 * (y * oldWidth + keep)] === WIDE_CONTINUATION) {
        // A double-width character cut by the new right edge goes whole.
        const last = old[2 * (y * oldWidth + keep - 1)];
        if (last === WIDE_CONTINUATION || (last <= 0x10ffff && charWidth(last) >= 2)) {
          this._detachLeft(2 * y * width, keep - 1, true);
        }
      }
    }
  }

  // Row y goes on in row y + 1 as one line of text: a copy joins them.
  setWrapped(y, wrapped = true) {
    checkInteger(y, 'y');
    if (typeof wrapped !== 'boolean') throw new TypeError(`wrapped must be a boolean, got ${describe(wrapped)}`);
    if (y < 0 || y >= this._height) return;
    if (wrapped) (this._wrapped ??= new Set()).add(y);
    else this._wrapped?.delete(y);
  }

  isWrapped(y) {
    checkInteger(y, 'y');
    return this._wrapped?.has(y) ?? false;
  }

  // The text of a region as a user would paste it from the terminal.
  text(region = undefined) {
    return regionText(this, checkRegion(region, this._width, this._height));
  }

  // The wrap flags of the rows kept, where the rows keep their width.
  _keepWrapped(wrapped, oldWidth) {
    if (wrapped === null || wrapped === undefined || oldWidth !== this._width) return;
    this._wrapped = new Set([...wrapped].filter((y) => y < this._height));
  }

  charAt(x, y) {
    const cp = this._word(x, y, 0);
    if (cp === undefined) return undefined;
    if (cp === WIDE_CONTINUATION) return '';
    const scalar = cp !== 0 && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff);
    return scalar ? String.fromCodePoint(cp) : ' ';
  }

  styleAt(x, y) {
    return this._word(x, y, 1);
  }

  fgAt(x, y) {
    const st = this._word(x, y, 1);
    return st === undefined ? undefined : basicColorWord(st & 0xff);
  }

  bgAt(x, y) {
    const st = this._word(x, y, 1);
    return st === undefined ? undefined : basicColorWord((st >> 8) & 0xff);
  }

  linkAt(x, y) {
    this._word(x, y, 1);
    return undefined;
  }

  hyperlink(uri) {
    checkText(uri, 'uri');
    throw new TypeError("the basic layout has no hyperlinks: new CellBuffer(width, height, { layout: 'rgb', renderer })");
  }

  clearTexts() {
    throw new TypeError("the basic layout has no texts to clear: new CellBuffer(width, height, { layout: 'rgb', renderer })");
  }

  // The basic layout's words for a style object, with its colours also as
  // colour words (as fgAt and bgAt read them).
  style(options) {
    const st = basicStyle(options);
    return Object.freeze({ style: st, fg: basicColorWord(st & 0xff), bg: basicColorWord((st >> 8) & 0xff) });
  }

  _word(x, y, which) {
    checkInteger(x, 'x');
    checkInteger(y, 'y');
    if (x < 0 || y < 0 || x >= this._width || y >= this._height) return undefined;
    return this._cells[2 * (y * this._width + x) + which];
  }

  _allocate(width, height) {
    this._width = width;
    this._height = height;
    this._cells = new Uint32Array(2 * width * height);
    this._cells64 = new Float64Array(this._cells.buffer);
  }

  // Writes one glyph at col, clipped to [0, limit): a character that does
  // not fit before limit becomes a space, the visible part of one cut by the
  // left edge becomes spaces. Returns the column after it.
  _place(row, col, limit, cp, columns, st) {
    const cells = this._cells;
    if (col < 0) {
      for (let c = 0; c < Math.min(col + columns, limit); c++) {
        cells[row + 2 * c] = SPACE;
        cells[row + 2 * c + 1] = st;
      }
      return col + columns;
    }
    if (columns > limit - col) {
      cp = SPACE;
      columns = 1;
    }
    let p = row + 2 * col;
    cells[p] = cp;
    cells[p + 1] = st;
    for (let k = 1; k < columns; k++) {
      p += 2;
      cells[p] = WIDE_CONTINUATION;
      cells[p + 1] = st;
    }
    return col + columns;
  }

  // Before cells from col on are written: a continuation cell there belongs
  // to a character on the left, which is blanked with the rest of its cells.
  // With force, blanks the character covering col even when col holds it.
  // Returns col.
  _detachLeft(row, col, force = false) {
    const cells = this._cells;
    if (!force && cells[row + 2 * col] !== WIDE_CONTINUATION) return col;
    for (let c = col; c >= 0; c--) {
      const continuation = cells[row + 2 * c] === WIDE_CONTINUATION;
      cells[row + 2 * c] = SPACE;
      if (!continuation) break;
    }
    return col;
  }

  // After cells up to col were written: continuation cells from col on lost
  // their character and become spaces.
  _detachRight(row, col) {
    const cells = this._cells;
    for (let c = col; c < this._width && cells[row + 2 * c] === WIDE_CONTINUATION; c++) cells[row + 2 * c] = SPACE;
  }
}

// A basic colour byte as a colour word: 255 the default, others the palette.
const basicColorWord = (byte) => (byte === DEFAULT_COLOR ? 0 : (PALETTE | byte) >>> 0);

const RgbCellBuffer = defineRgbBuffer(CellBuffer);

module.exports = {
  Attr,
  CellBuffer,
  DEFAULT_COLOR,
  WIDE_CONTINUATION,
  charWidth,
  colorDepth,
  paletteColor,
  parseColor,
  rgbColor,
  style,
  textWidth,
};
