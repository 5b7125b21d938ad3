'use strict';
// putAnsi: styled text (SGR and OSC 8, as styling libraries produce it) into
// an rgb-layout CellBuffer. Whole runs of plain text go to buffer.put with the
// words the styling before them resolved to, so graphemes, widths, wide pairs
// and clipping follow put's rules exactly and nothing is paid per cell here.
const { Kind, found, scanSequence, ESC } = require('./escapes.js');
const { applySgr, withLink, LINK } = require('./sgr.js');
const { isLink, linkId } = require('./links.js');

const LF = 0x0a;
const CR = 0x0d;
const SGR_FINAL = 0x6d;

function putAnsi(buffer, x, y, text) {
  if (typeof text !== 'string') throw new TypeError(`text must be a string, got ${typeof text}`);
  if (!Number.isInteger(x)) throw new TypeError(`x must be an integer, got ${String(x)}`);
  if (!Number.isInteger(y)) throw new TypeError(`y must be an integer, got ${String(y)}`);
  const pen = { style: 0, fg: 0, bg: 0 };
  const n = text.length;
  let col = x;
  let row = y;
  let runStart = 0;
  let lastUri = null;
  let lastId = 0;
  let i = 0;
  while (i < n) {
    const c = text.charCodeAt(i);
    if (c !== ESC && c !== LF && c !== CR) {
      i++;
      continue;
    }
    if (i > runStart) col = buffer.put(col, row, text.slice(runStart, i), pen.style, pen.fg, pen.bg);
    if (c === LF) {
      col = x;
      row++;
      i++;
    } else if (c === CR) {
      col = x;
      i++;
    } else {
      const end = scanSequence(text, i);
      if (end < 0) {
        // Unfinished at the end: skipped whole.
        i = n;
      } else {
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
    }
    runStart = i;
  }
  if (n > runStart) col = buffer.put(col, row, runStart === 0 ? text : text.slice(runStart), pen.style, pen.fg, pen.bg);
  return { x: col, y: row };
}

module.exports = { putAnsi };
