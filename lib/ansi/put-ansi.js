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
const FIRST_MARK = 0x300;

// Printable ASCII text[i, stop) written straight into the cells of an rgb
// buffer from column col of row y, when nothing about it needs put's rules:
// it stays inside the row, no wide character is cut at either end, and what
// follows cannot be a mark on its last letter. Returns the column after it,
// or -1 to leave the run to put.
function writeAscii(cells, width, col, y, text, i, stop, st, fg, bg) {
  const end = col + stop - i;
  if (col < 0 || end > width) return -1;
  const row = WORDS * y * width;
  if (cells[row + WORDS * col] === WIDE_CONTINUATION) return -1;
  if (end < width && cells[row + WORDS * end] === WIDE_CONTINUATION) return -1;
  if (stop < text.length && text.charCodeAt(stop) >= FIRST_MARK) return -1;
  let p = row + WORDS * col;
  for (let j = i; j < stop; j++, p += WORDS) {
    const c = text.charCodeAt(j);
    if (c < 0x20 || c > 0x7e) return -1;
    cells[p] = c;
    cells[p + 1] = st;
    cells[p + 2] = fg;
    cells[p + 3] = bg;
  }
  return end;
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
  // The next ESC, LF and CR at or after i (n when there is none), found by
  // indexOf, which scans far faster than a loop over the units.
  let nextEsc = -1;
  let nextLf = -1;
  let nextCr = -1;
  let i = 0;
  while (i < n) {
    if (nextEsc < i) nextEsc = indexOrEnd(text, '\x1b', i, n);
    if (nextLf < i) nextLf = indexOrEnd(text, '\n', i, n);
    if (nextCr < i) nextCr = indexOrEnd(text, '\r', i, n);
    const stop = Math.min(nextEsc, nextLf, nextCr);
    if (stop > i) {
      const at = direct !== null && row >= 0 && row < height ? writeAscii(direct, width, col, row, text, i, stop, style, fg, bg) : -1;
      if (at >= 0) col = at;
      else col = buffer.put(col, row, i === 0 && stop === n ? text : text.slice(i, stop), style, fg, bg);
    }
    if (stop >= n) break;
    if (stop === nextLf) {
      col = x;
      row++;
      i = stop + 1;
      continue;
    }
    if (stop === nextCr) {
      col = x;
      i = stop + 1;
      continue;
    }
    const after = readSgr(style, fg, bg, text, stop, n);
    if (after >= 0) {
      style = parsed[0];
      fg = parsed[1];
      bg = parsed[2];
      i = after;
      continue;
    }
    const end = scanSequence(text, stop);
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
  return { x: col, y: row };
}

function indexOrEnd(text, unit, from, n) {
  const at = text.indexOf(unit, from);
  return at < 0 ? n : at;
}

module.exports = { putAnsi };
