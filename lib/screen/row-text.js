'use strict';
// A buffer's rows as lines of a string frame (text with SGR and OSC 8), as a
// string-frame framework would write them, each line starting and ending
// with the default pen.
const { Attr } = require('celldelta/cells');

const RESET = '\x1b[0m';
const ST = '\x1b\\';

// SGR parameters of the attribute bits, in the order of Attr.
const ATTRIBUTES = [
  [Attr.bold, '1'], [Attr.faint, '2'], [Attr.italic, '3'], [Attr.underline, '4'],
  [Attr.blink, '5'], [Attr.inverse, '7'], [Attr.hidden, '8'], [Attr.crossedOut, '9'],
];
const UNDERLINE_STYLE_SHIFT = 24;
const KIND_SHIFT = 24;

// A colour of the basic layout: a palette byte, 255 the default.
const basicColor = (byte, base) => (byte === 255 ? null : `${base}8;5;${byte}`);

// A colour word of the rgb layout: kind 0 default, 1 palette, 2 24-bit.
function rgbColor(word, base) {
  const kind = word >>> KIND_SHIFT;
  if (kind === 1) return `${base}8;5;${word & 0xff}`;
  if (kind === 2) return `${base}8;2;${(word >>> 16) & 0xff};${(word >>> 8) & 0xff};${word & 0xff}`;
  return null;
}

// The SGR that sets a cell's look from the default pen.
function sgrOf(buffer, x, y) {
  const st = buffer.styleAt(x, y);
  const parts = [];
  for (const [bit, code] of ATTRIBUTES) {
    if ((st & bit) === 0) continue;
    if (bit === Attr.underline && buffer.layout === 'rgb') {
      const style = (st >>> UNDERLINE_STYLE_SHIFT) & 0x7;
      parts.push(style === 0 ? '4' : `4:${style + 1}`);
    } else parts.push(code);
  }
  const colors = buffer.layout === 'rgb'
    ? [rgbColor(buffer.fgAt(x, y), '3'), rgbColor(buffer.bgAt(x, y), '4')]
    : [basicColor(st & 0xff, '3'), basicColor((st >>> 8) & 0xff, '4')];
  for (const color of colors) if (color !== null) parts.push(color);
  return parts.length === 0 ? '' : `\x1b[${parts.join(';')}m`;
}

// One row as text with SGR and links, trailing default blanks left out
// (the writer's rows are blank beyond what is written), the pen back at
// the default at its end.
function rowText(buffer, y) {
  let last = buffer.width - 1;
  while (last >= 0 && buffer.charAt(last, y) === ' ' && sgrOf(buffer, last, y) === '' && !buffer.linkAt(last, y)) last -= 1;
  let text = '';
  let pen = '';
  let link;
  for (let x = 0; x <= last; x++) {
    const char = buffer.charAt(x, y);
    if (char === '') continue; // the second column of a wide character
    const sgr = sgrOf(buffer, x, y);
    if (sgr !== pen) {
      text += RESET + sgr;
      pen = sgr;
    }
    const uri = buffer.linkAt(x, y);
    if (uri !== link) {
      text += `\x1b]8;;${uri ?? ''}${ST}`;
      link = uri;
    }
    text += char;
  }
  if (link) text += `\x1b]8;;${ST}`;
  if (pen !== '') text += RESET;
  return text;
}

// The rows a frame shows: the rows given, or as many as hold something
// (the cursor's row included), at least one.
function drawnRows(buffer, rows, cursor) {
  if (rows !== null) return Math.min(rows, buffer.height);
  let count = cursor.visible ? Math.min(cursor.y + 1, buffer.height) : 0;
  for (let y = buffer.height - 1; y >= count; y--) {
    if (rowText(buffer, y) !== '') {
      count = y + 1;
      break;
    }
  }
  return Math.max(1, count);
}

module.exports = { rowText, drawnRows, RESET };
