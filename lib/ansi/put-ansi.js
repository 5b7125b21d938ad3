'use strict';
// putAnsi: styled text (SGR and OSC 8, as styling libraries produce it) into
// an rgb-layout CellBuffer. Whole runs of plain text go to buffer.put with the
// words the styling before them resolved to, so graphemes, widths, wide pairs
// and clipping follow put's rules exactly and nothing is paid per cell here.
const { Kind, found, scanSequence } = require('./escapes.js');
const { applySgr, readSgr, withLink, LINK } = require('./sgr.js');
const { isLink, linkId } = require('./links.js');

const SGR_FINAL = 0x6d;

// The buffer's put without the argument checks, when it has one: the words
// passed are made here and always valid, and on SGR-heavy text the checks
// are a tenth of the time.
function putOf(buffer) {
  if (buffer.layout === 'rgb' && typeof buffer._put === 'function') return buffer._put;
  return buffer.put;
}

function putAnsi(buffer, x, y, text) {
  if (typeof text !== 'string') throw new TypeError(`text must be a string, got ${typeof text}`);
  if (!Number.isInteger(x)) throw new TypeError(`x must be an integer, got ${String(x)}`);
  if (!Number.isInteger(y)) throw new TypeError(`y must be an integer, got ${String(y)}`);
  const pen = { style: 0, fg: 0, bg: 0 };
  const put = putOf(buffer);
  const n = text.length;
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
      // One unit comes from the engine's table of one-character strings.
      const run = stop === i + 1 ? text[i] : i === 0 && stop === n ? text : text.slice(i, stop);
      col = put.call(buffer, col, row, run, pen.style, pen.fg, pen.bg);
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
    const after = readSgr(pen, text, stop, n);
    if (after >= 0) {
      i = after;
      continue;
    }
    const end = scanSequence(text, stop);
    // One left unfinished at the end is skipped whole.
    if (end < 0) break;
    if (found.kind === Kind.CSI && found.final === SGR_FINAL && found.marker === 0 && found.intermediate === 0) {
      applySgr(pen, text, found.start, found.end);
    } else if (found.kind === Kind.OSC && isLink(text, found.start, found.end)) {
      const uri = text.slice(found.start, found.end);
      if (uri !== lastUri) {
        lastUri = uri;
        lastId = linkId(buffer, text, found.start, found.end) & LINK;
      }
      pen.style = withLink(pen.style, lastId);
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
