'use strict';
// putAnsi: styled text (SGR and OSC 8, as styling libraries produce it) into
// an rgb-layout CellBuffer. Whole runs of text go to buffer.put with the
// words the styling before them resolved to, so graphemes, widths, wide pairs
// and clipping follow put's rules exactly; a run of printable ASCII that
// none of those rules touch is written into the cells here, since on
// SGR-heavy text the runs are short and the call to put costs more than the
// run. Nothing is looked up or cached per cell.
const { Kind, found, scanSequence } = require('./escapes.js');
const { applySgr, readSgr, parsed, withLink, LINK } = require('./sgr.js');
const { isLink, linkId } = require('./links.js');

const SGR_FINAL = 0x6d;

const WORDS = 4;
const WIDE_CONTINUATION = 0x110000;
const SPACE = 0x20;
const ESC = 0x1b;
const LF = 0x0a;
const CR = 0x0d;
const FIRST_MARK = 0x300;
const MAX_OFF_GRID_RUNS = 512;

// Where writeAscii left the column.
let asciiColumn = 0;

// Printable ASCII from text[i] on, written straight into the cells of an rgb
// buffer from column col of row y, as put would write it: a wide character
// cut at either end goes whole, the text is clipped at the row's end, and
// a letter followed by what may be a mark on it is left to put. Returns the
// index of the first unit not written (i when none was), the column after
// the last cell written in asciiColumn.
function writeAscii(cells, width, col, y, text, i, n, st, fg, bg) {
  if (col < 0 || col >= width) return i;
  const first = text.charCodeAt(i);
  if (first < 0x20 || first > 0x7e) return i;
  const row = WORDS * y * width;
  let p = row + WORDS * col;
  if (cells[p] === WIDE_CONTINUATION) {
    for (let c = col - 1; c >= 0; c--) {
      const continuation = cells[row + WORDS * c] === WIDE_CONTINUATION;
      cells[row + WORDS * c] = SPACE;
      if (!continuation) break;
    }
  }
  const limit = Math.min(n, i + width - col);
  let j = i;
  for (; j < limit; j++, p += WORDS) {
    const c = text.charCodeAt(j);
    if (c < 0x20 || c > 0x7e) break;
    cells[p] = c;
    cells[p + 1] = st;
    cells[p + 2] = fg;
    cells[p + 3] = bg;
  }
  // put writes the letter again with the mark.
  if (j < n && j > i + 1 && text.charCodeAt(j) >= FIRST_MARK) j--;
  else if (j < n && j === i + 1 && text.charCodeAt(j) >= FIRST_MARK) return i;
  col += j - i;
  for (let c = col; c < width && cells[row + WORDS * c] === WIDE_CONTINUATION; c++) cells[row + WORDS * c] = SPACE;
  asciiColumn = col;
  return j;
}

function putAnsi(buffer, x, y, text) {
  if (typeof text !== 'string') throw new TypeError(`text must be a string, got ${typeof text}`);
  if (!Number.isInteger(x)) throw new TypeError(`x must be an integer, got ${String(x)}`);
  if (!Number.isInteger(y)) throw new TypeError(`y must be an integer, got ${String(y)}`);
  // Cells are written straight only in the rgb layout, whose words this
  // knows; anything else goes through put alone.
  const direct = buffer.layout === 'rgb' ? buffer.cells : null;
  const width = buffer.width;
  const height = buffer.height;
  const n = text.length;
  let style = 0;
  let fg = 0;
  let bg = 0;
  let col = x;
  let row = y;
  let lastUri = null;
  let lastId = 0;
  // Where the next ESC, LF and CR are, each found once: a search from every
  // run would cost the length of the rest of the text per run, quadratic in
  // text with many runs and few (or none) of one of them.
  let nextEsc = -1;
  let nextLf = -1;
  let nextCr = -1;
  // Runs on a row outside the buffer, [start, stop) pairs, that only the
  // column returned depends on: measured once the row is known to be the
  // last (or when many have gathered), never when a LF or CR follows.
  const offGrid = [];
  const measureOffGrid = () => {
    for (let k = 0; k < offGrid.length && col < width; k += 2) col = buffer.put(col, row, text.slice(offGrid[k], offGrid[k + 1]));
    offGrid.length = 0;
  };
  let i = 0;
  while (i < n) {
    if (direct !== null && row >= 0 && row < height) {
      const j = writeAscii(direct, width, col, row, text, i, n, style, fg, bg);
      if (j > i) {
        col = asciiColumn;
        i = j;
        if (i >= n) break;
      }
    }
    const c = text.charCodeAt(i);
    if (c === LF || c === CR) {
      offGrid.length = 0;
      col = x;
      if (c === LF) row++;
      i++;
      continue;
    }
    if (c !== ESC) {
      // Any other text, up to the next ESC, LF or CR, goes through put, but
      // for text past the right edge, which put would leave where it is.
      if (nextEsc < i) nextEsc = indexOrEnd(text, '\x1b', i, n);
      if (nextLf < i) nextLf = indexOrEnd(text, '\n', i, n);
      if (nextCr < i) nextCr = indexOrEnd(text, '\r', i, n);
      const stop = Math.min(nextEsc, nextLf, nextCr);
      if (row < 0 || row >= height) {
        offGrid.push(i, stop);
        if (offGrid.length >= MAX_OFF_GRID_RUNS) measureOffGrid();
      } else if (col < width) {
        col = buffer.put(col, row, i === 0 && stop === n ? text : text.slice(i, stop), style, fg, bg);
      }
      i = stop;
      continue;
    }
    const after = readSgr(style, fg, bg, text, i, n);
    if (after >= 0) {
      style = parsed[0];
      fg = parsed[1];
      bg = parsed[2];
      i = after;
      continue;
    }
    const end = scanSequence(text, i);
    // One left unfinished at the end is skipped whole.
    if (end < 0) break;
    if (found.kind === Kind.CSI && found.final === SGR_FINAL && found.marker === 0 && found.intermediate === 0) {
      const pen = { style, fg, bg };
      applySgr(pen, text, found.start, found.end);
      ({ style, fg, bg } = pen);
    } else if (found.kind === Kind.OSC && isLink(text, found.start, found.end)) {
      const uri = text.slice(found.start, found.end);
      if (uri !== lastUri) {
        lastUri = uri;
        lastId = linkId(buffer, text, found.start, found.end) & LINK;
      }
      style = withLink(style, lastId);
    }
    i = end;
  }
  measureOffGrid();
  return { x: col, y: row };
}

function indexOrEnd(text, unit, from, n) {
  const at = text.indexOf(unit, from);
  return at < 0 ? n : at;
}

module.exports = { putAnsi };
