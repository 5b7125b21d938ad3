'use strict';
// The rgb layout: four words per cell, [code point, style, fg, bg], with
// colour words for fg and bg, underline styles and a hyperlink id in the
// style word, and grapheme clusters as code point words with bit 31 set.
//
// Link ids and cluster words are numbers in the tables of the renderer that
// draws the buffer, so the buffer asks that renderer for them (the same text
// always gets the same number) and keeps each number's text to read cells
// back. A program hands the buffer its renderer once and never copies ids.
//
// Style objects are resolved once per object: the three words they come to
// are kept by object identity, so styling a frame from a handful of objects
// costs a lookup per put, not per cell.
const {
  BASE, BREAK, CLUSTER, SPACE, WIDTH_BITS, classOf, clusterTexts, codePointAt, fallback, glyphs, kindOf, measure, onlyGlyph,
  read, readGlyphs, unitsOf,
} = require('./graphemes.js');
const { asciiTable, wordPair } = require('./ascii.js');
const { checkInteger, checkSide, checkText, checkWord, describe } = require('./arguments.js');
const { rgbStyle } = require('./styles.js');

const WIDE_CONTINUATION = 0x110000;
const CLUSTER_BIT = 0x80000000;
const WORDS = 4;
// Runs of ASCII up to this many characters are written word by word: for
// fewer, looking up the doubles costs more than it saves.
const SHORT_RUN = 16;

const checkColorWord = (value, name) => (value === undefined ? 0 : checkWord(value, name, 'a colour word'));

function defineRgbBuffer(CellBuffer) {
  class RgbCellBuffer extends CellBuffer {
    constructor(width, height, renderer) {
      super(0, 0);
      this._renderer = renderer;
      this._links = new Map(); // id -> URI
      this._clusterWords = new Map(); // text -> word
      this._clusters = new Map(); // word -> { text, columns }
      this._styles = new WeakMap(); // style object -> its words
      this._allocate(width, height);
      this.clear();
    }

    get layout() {
      return 'rgb';
    }

    hyperlink(uri) {
      checkText(uri, 'uri');
      if (this._renderer === null) {
        throw new TypeError("hyperlinks need the buffer's renderer: new CellBuffer(width, height, { layout: 'rgb', renderer })");
      }
      const id = this._renderer.hyperlink(uri);
      this._links.set(id, uri);
      return id;
    }

    style(options) {
      return this._resolve(options);
    }

    // Empties the renderer's tables, and gives what this buffer's cells
    // still show new numbers in them, so the frame stays as it was drawn.
    // Words and ids the buffer did not hand out have no text to keep: they
    // become a space and no link (as they drew). Style objects are resolved
    // again on their next use.
    clearTexts() {
      if (this._renderer === null) {
        throw new TypeError("clearTexts needs the buffer's renderer: new CellBuffer(width, height, { layout: 'rgb', renderer })");
      }
      const links = this._links;
      const clusters = this._clusters;
      this._renderer.clearTexts();
      this._links = new Map();
      this._clusterWords = new Map();
      this._clusters = new Map();
      this._styles = new WeakMap();
      const words = new Map();
      const ids = new Map([[0, 0]]);
      const cells = this._cells;
      for (let p = 0; p < cells.length; p += WORDS) {
        const cp = cells[p];
        if (cp & CLUSTER_BIT) {
          let word = words.get(cp);
          if (word === undefined) {
            const cluster = clusters.get(cp);
            word = (cluster && this._clusterWord(cluster.text, cluster.columns)) ?? SPACE;
            words.set(cp, word);
          }
          cells[p] = word;
        }
        const st = cells[p + 1];
        let id = ids.get(st & 0xffff);
        if (id === undefined) {
          const uri = links.get(st & 0xffff);
          id = uri === undefined ? 0 : this.hyperlink(uri);
          ids.set(st & 0xffff, id);
        }
        cells[p + 1] = ((st & 0xffff0000) | id) >>> 0;
      }
    }

    // The words of a style object, by identity; the words themselves (an
    // object that style() returned) stand for themselves.
    _resolve(options) {
      let words = this._styles.get(options);
      if (words === undefined) {
        words = rgbStyle(options, (uri) => this.hyperlink(uri));
        this._styles.set(options, words);
        this._styles.set(words, words);
      }
      return words;
    }

    put(x, y, text, st, fg, bg) {
      checkInteger(x, 'x');
      checkInteger(y, 'y');
      checkText(text, 'text');
      if (st !== null && typeof st === 'object') {
        const words = this._resolve(st);
        return this._put(x, y, text, words.style, words.fg, words.bg);
      }
      return this._put(x, y, text, st === undefined ? 0 : checkWord(st, 'style', 'a style word or style object'),
        checkColorWord(fg, 'fg'), checkColorWord(bg, 'bg'));
    }

    _put(x, y, text, st, fg, bg) {
      const width = this._width;
      if (y < 0 || y >= this._height) return Math.min(x + measure(text, true, Math.max(x, width) - x), Math.max(x, width));
      const row = WORDS * y * width;
      const n = text.length;
      let col = x;
      let i = 0;
      let first = -1;
      while (i < n && col < width) {
        if (col >= 0) {
          // Printable ASCII. The last character of the run is written again the
          // long way when what follows might be a mark on it.
          if ((text.charCodeAt(i) - 0x20) >>> 0 < 0x5f) {
            if (first < 0) first = this._detachLeft(row, col);
            let end = this._writeAscii(text, i, Math.min(n, i + width - col), row + WORDS * col, st, fg, bg);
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
              col = this._place(row, col, width, cp, cls & WIDTH_BITS, st, fg, bg);
              i += units;
              continue;
            }
          }
        }
        read.clusters = true;
        i = readGlyphs(text, i);
        read.clusters = false;
        for (let k = 0; k < read.count && col < width; k++) {
          let cp = glyphs[2 * k];
          let columns = glyphs[2 * k + 1];
          if (cp === CLUSTER) {
            const word = this._clusterWord(clusterTexts[k], columns);
            if (word === undefined) {
              cp = fallback[2 * k];
              columns = fallback[2 * k + 1];
            } else {
              cp = word;
            }
          }
          if (first < 0 && col + columns > 0) first = this._detachLeft(row, Math.max(col, 0));
          col = this._place(row, col, width, cp, columns, st, fg, bg);
        }
      }
      if (first >= 0) this._detachRight(row, col);
      return col;
    }

    // Printable ASCII of text[i, stop) from word p on, until a unit that is
    // not; returns where it stopped. Word by word for a few characters; past
    // those, two stores a cell where the words make doubles.
    _writeAscii(text, i, stop, p, st, fg, bg) {
      const cells = this._cells;
      const short = Math.min(stop, i + SHORT_RUN);
      let j = i;
      for (; j < short; j++) {
        const c = text.charCodeAt(j);
        if ((c - 0x20) >>> 0 >= 0x5f) return j;
        cells[p] = c;
        cells[p + 1] = st;
        cells[p + 2] = fg;
        cells[p + 3] = bg;
        p += WORDS;
      }
      if (j === stop) return j;
      const table = asciiTable(st);
      const colors = wordPair(fg, bg);
      if (table === null || colors !== colors) {
        for (; j < stop; j++) {
          const c = text.charCodeAt(j);
          if ((c - 0x20) >>> 0 >= 0x5f) break;
          cells[p] = c;
          cells[p + 1] = st;
          cells[p + 2] = fg;
          cells[p + 3] = bg;
          p += WORDS;
        }
        return j;
      }
      const cells64 = this._cells64;
      let q = p >> 1;
      for (; j < stop; j++) {
        const c = text.charCodeAt(j);
        if ((c - 0x20) >>> 0 >= 0x5f) break;
        cells64[q] = table[c];
        cells64[q + 1] = colors;
        q += 2;
      }
      return j;
    }

    // The word of a cluster from the renderer, or undefined where there is
    // none (no renderer, or one that refuses the text).
    _clusterWord(text, columns) {
      let word = this._clusterWords.get(text);
      if (word !== undefined || this._renderer === null) return word;
      try {
        word = this._renderer.grapheme(text) >>> 0;
      } catch (error) {
        if (error instanceof RangeError) return undefined;
        throw error;
      }
      this._clusterWords.set(text, word);
      this._clusters.set(word, { text, columns });
      return word;
    }

    fill(x, y, width, height, char = ' ', st = undefined, fg = undefined, bg = undefined) {
      checkInteger(x, 'x');
      checkInteger(y, 'y');
      checkInteger(width, 'width');
      checkInteger(height, 'height');
      checkText(char, 'char');
      let words;
      if (st !== null && typeof st === 'object') words = this._resolve(st);
      else {
        words = {
          style: st === undefined ? 0 : checkWord(st, 'style', 'a style word or style object'),
          fg: checkColorWord(fg, 'fg'),
          bg: checkColorWord(bg, 'bg'),
        };
      }
      const glyph = onlyGlyph(char, true);
      if (glyph === null) throw new RangeError(`char must be one character, got ${describe(char)}`);
      let [cp, columns] = glyph;
      if (cp === CLUSTER) {
        const word = this._clusterWord(glyph[2], columns);
        if (word === undefined) [cp, columns] = [glyph[3], glyph[4]];
        else cp = word;
      }
      const right = Math.min(this._width, x + width);
      const left = Math.max(0, x);
      if (left >= right) return;
      for (let y0 = Math.max(0, y); y0 < Math.min(this._height, y + height); y0++) {
        const row = WORDS * y0 * this._width;
        this._detachLeft(row, left);
        // From the last character that reaches the grid, not from far left.
        let col = x < left ? x + Math.floor((left - x) / columns) * columns : x;
        while (col < right) col = this._place(row, col, right, cp, columns, words.style, words.fg, words.bg);
        this._detachRight(row, col);
      }
    }

    clear(st = undefined, fg = undefined, bg = undefined) {
      this._wrapped = null;
      let words;
      if (st !== null && typeof st === 'object') words = this._resolve(st);
      else {
        words = {
          style: st === undefined ? 0 : checkWord(st, 'style', 'a style word or style object'),
          fg: checkColorWord(fg, 'fg'),
          bg: checkColorWord(bg, 'bg'),
        };
      }
      const cells = this._cells;
      if (cells.length === 0) return;
      cells[0] = SPACE;
      cells[1] = words.style;
      cells[2] = words.fg;
      cells[3] = words.bg;
      for (let filled = WORDS; filled < cells.length; filled *= 2) cells.copyWithin(filled, 0, Math.min(filled, cells.length - filled));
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
        const from = WORDS * y * oldWidth;
        this._cells.set(old.subarray(from, from + WORDS * keep), WORDS * y * width);
        if (keep > 0 && keep < oldWidth && old[from + WORDS * keep] === WIDE_CONTINUATION) {
          // A character cut by the new right edge goes whole.
          const last = old[from + WORDS * (keep - 1)];
          if (last === WIDE_CONTINUATION || this._columnsOf(last) >= 2) this._detachLeft(WORDS * y * width, keep - 1, true);
        }
      }
    }

    // Columns a code point word takes as it is drawn.
    _columnsOf(word) {
      if (word & CLUSTER_BIT) return this._clusters.get(word)?.columns ?? 1;
      return word <= 0x10ffff ? classOf(word) & WIDTH_BITS : 1;
    }

    charAt(x, y) {
      const cp = this._word(x, y, 0);
      if (cp === undefined || !(cp & CLUSTER_BIT)) return super.charAt(x, y);
      return this._clusters.get(cp)?.text ?? ' ';
    }

    fgAt(x, y) {
      return this._word(x, y, 2);
    }

    bgAt(x, y) {
      return this._word(x, y, 3);
    }

    linkAt(x, y) {
      const st = this._word(x, y, 1);
      return st === undefined ? undefined : this._links.get(st & 0xffff);
    }

    _word(x, y, which) {
      checkInteger(x, 'x');
      checkInteger(y, 'y');
      if (x < 0 || y < 0 || x >= this._width || y >= this._height) return undefined;
      return this._cells[WORDS * (y * this._width + x) + which];
    }

    _allocate(width, height) {
      this._width = width;
      this._height = height;
      this._cells = new Uint32Array(WORDS * width * height);
      this._cells64 = new Float64Array(this._cells.buffer);
    }

    // Writes one glyph at col, clipped to [0, limit): a character that does
    // not fit before limit becomes a space, the visible part of one cut by
    // the left edge becomes spaces. Returns the column after it.
    _place(row, col, limit, cp, columns, st, fg, bg) {
      const cells = this._cells;
      if (col < 0) {
        for (let c = 0; c < Math.min(col + columns, limit); c++) setCell(cells, row + WORDS * c, SPACE, st, fg, bg);
        return col + columns;
      }
      if (columns > limit - col) {
        cp = SPACE;
        columns = 1;
      }
      let p = row + WORDS * col;
      setCell(cells, p, cp, st, fg, bg);
      for (let k = 1; k < columns; k++) {
        p += WORDS;
        setCell(cells, p, WIDE_CONTINUATION, st, fg, bg);
      }
      return col + columns;
    }

    // Before cells from col on are written: a continuation cell there belongs
    // to a character on the left, which is blanked with the rest of its cells.
    // With force, blanks the character covering col even when col holds it.
    _detachLeft(row, col, force = false) {
      const cells = this._cells;
      if (!force && cells[row + WORDS * col] !== WIDE_CONTINUATION) return col;
      for (let c = col; c >= 0; c--) {
        const continuation = cells[row + WORDS * c] === WIDE_CONTINUATION;
        cells[row + WORDS * c] = SPACE;
        if (!continuation) break;
      }
      return col;
    }

    // After cells up to col were written: continuation cells from col on lost
    // their character and become spaces.
    _detachRight(row, col) {
      const cells = this._cells;
      for (let c = col; c < this._width && cells[row + WORDS * c] === WIDE_CONTINUATION; c++) cells[row + WORDS * c] = SPACE;
    }
  }
  return RgbCellBuffer;
}

function setCell(cells, p, cp, st, fg, bg) {
  cells[p] = cp;
  cells[p + 1] = st;
  cells[p + 2] = fg;
  cells[p + 3] = bg;
}

module.exports = { defineRgbBuffer };
