'use strict';
// SGR parameters into the three rgb-layout words a pen writes with: the
// style word (attributes, underline style, link id), the foreground and the
// background colour word. Parameters are read straight from the text with
// charCode loops, one pass, so a frame full of styling allocates nothing
// here (but the four channels of a colon-form colour).

const { Attr } = require('../cells/index.js');

const {
  bold: BOLD, faint: FAINT, italic: ITALIC, underline: UNDERLINE, blink: BLINK,
  inverse: INVERSE, hidden: HIDDEN, crossedOut: CROSSED_OUT,
} = Attr;
const UNDERLINE_SHIFT = 24;
const UNDERLINE_STYLE = 7 << UNDERLINE_SHIFT;
const LINK = 0xffff;
const PALETTE = 0x01000000;
const RGB = 0x02000000;

// SGR 1-9 in order; 6 (rapid blink) blinks as 5 does.
const ATTRIBUTE_OF = [0, BOLD, FAINT, ITALIC, UNDERLINE, BLINK, BLINK, INVERSE, HIDDEN, CROSSED_OUT];
// SGR 20-29: what each one switches off (21 is handled on its own).
const OFF_OF = [0, 0, BOLD | FAINT, ITALIC, UNDERLINE | UNDERLINE_STYLE, BLINK, 0, INVERSE, HIDDEN, CROSSED_OUT];

// One parameter read from the text: its value (0 when empty) in `number`,
// the separator after it (':' or ';', or 0 at the end) in `separator`, and
// the index after that separator, which readNumber returns.
var number = 0; // eslint-disable-line no-var
var separator = 0; // eslint-disable-line no-var
const COLON = 0x3a;
const SEMICOLON = 0x3b;

function readNumber(text, i, end) {
  let value = 0;
  while (i < end) {
    const c = text.charCodeAt(i);
    if (c < 0x30 || c > 0x39) break;
    if (value < 0xffff) value = value * 10 + c - 0x30;
    i++;
  }
  number = value;
  separator = i < end ? text.charCodeAt(i) : 0;
  return i + 1;
}

const paletteWord = (n) => (n <= 255 ? (PALETTE | n) >>> 0 : -1);
const rgbWord = (r, g, b) => (r <= 255 && g <= 255 && b <= 255 ? (RGB | (r << 16) | (g << 8) | b) >>> 0 : -1);

// The colour of an extended colour (38, 48, 58) whose parameters follow at
// text[i], in `colour` (-1: none), and where the parameters after it begin,
// which extendedColour returns. joined: the 38 was followed by ':'.
var colour = -1; // eslint-disable-line no-var
function extendedColour(text, i, end, joined) {
  colour = -1;
  if (i > end) return i;
  i = readNumber(text, i, end);
  const kind = number;
  if (joined) {
    // Colon form: every parameter up to the next ';' belongs to this one;
    // 38:2:Pi:r:g:b carries a colour space id before the channels, 38:2:r:g:b not.
    const parts = [0, 0, 0, 0];
    let count = 0;
    while (separator === COLON) {
      i = readNumber(text, i, end);
      if (count < 4) parts[count] = number;
      count++;
    }
    if (kind === 5 && count >= 1) colour = paletteWord(parts[0]);
    else if (kind === 2 && count >= 4) colour = rgbWord(parts[1], parts[2], parts[3]);
    else if (kind === 2 && count === 3) colour = rgbWord(parts[0], parts[1], parts[2]);
    return i;
  }
  if (kind === 5 && separator !== 0) {
    i = readNumber(text, i, end);
    colour = paletteWord(number);
  } else if (kind === 2 && separator !== 0) {
    i = readNumber(text, i, end);
    const r = number;
    if (separator === 0) return i;
    i = readNumber(text, i, end);
    const g = number;
    if (separator === 0) return i;
    i = readNumber(text, i, end);
    colour = rgbWord(r, g, number);
  }
  return i;
}

// The words parseSgr arrived at: style, fg, bg.
const parsed = new Uint32Array(3);

// Reads SGR parameters from text[i] on, up to limit or the first unit that
// is neither a digit, ':' nor ';', and works out the words a pen with
// style, fg and bg has after them, into parsed. Returns the index of that
// unit (limit when none).
function parseSgr(style, fg, bg, text, i, limit) {
  for (;;) {
    i = readNumber(text, i, limit);
    const p = number;
    if (p === 38 || p === 48 || p === 58) {
      if (separator === COLON || separator === SEMICOLON) {
        i = extendedColour(text, i, limit, separator === COLON);
        if (colour >= 0 && p === 38) fg = colour;
        else if (colour >= 0 && p === 48) bg = colour;
      }
      if (separator !== SEMICOLON) break;
      continue;
    }
    let sub = -1;
    if (separator === COLON) {
      // Sub-parameters of anything but an extended colour belong to it alone.
      i = readNumber(text, i, limit);
      sub = number;
      while (separator === COLON) i = readNumber(text, i, limit);
    }
    if (p === 0) {
      // A link is not a graphic rendition: it outlasts the reset.
      style &= LINK;
      fg = 0;
      bg = 0;
    } else if (p === 4) {
      if (sub === 0) style &= ~(UNDERLINE | UNDERLINE_STYLE);
      else if (sub <= 5) style = (style & ~UNDERLINE_STYLE) | UNDERLINE | (sub > 0 ? (sub - 1) << UNDERLINE_SHIFT : 0);
    } else if (p < 10) {
      style |= ATTRIBUTE_OF[p];
    } else if (p === 21) {
      style = (style & ~UNDERLINE_STYLE) | UNDERLINE | (1 << UNDERLINE_SHIFT);
    } else if (p >= 22 && p <= 29) {
      style &= ~OFF_OF[p - 20];
    } else if (p >= 30 && p <= 37) {
      fg = PALETTE | (p - 30);
    } else if (p === 39) {
      fg = 0;
    } else if (p >= 40 && p <= 47) {
      bg = PALETTE | (p - 40);
    } else if (p === 49) {
      bg = 0;
    } else if (p >= 90 && p <= 97) {
      fg = PALETTE | (p - 82);
    } else if (p >= 100 && p <= 107) {
      bg = PALETTE | (p - 92);
    }
    if (separator !== SEMICOLON) break;
  }
  parsed[0] = style;
  parsed[1] = fg;
  parsed[2] = bg;
  return Math.min(i - 1, limit);
}

// Applies the SGR whose parameters are text[start, end) to pen.
function applySgr(pen, text, start, end) {
  parseSgr(pen.style, pen.fg, pen.bg, text, start, end);
  pen.style = parsed[0];
  pen.fg = parsed[1];
  pen.bg = parsed[2];
}

// The SGR whose CSI is at text[i], for a pen with style, fg and bg: returns
// the index after its 'm' with the pen's new words in parsed, or -1 when the
// sequence at i is anything else.
function readSgr(style, fg, bg, text, i, n) {
  if (text.charCodeAt(i + 1) !== 0x5b) return -1;
  const at = parseSgr(style, fg, bg, text, i + 2, n);
  if (at >= n || text.charCodeAt(at) !== 0x6d) return -1;
  return at + 1;
}

// The pen's style word with another link id.
const withLink = (style, id) => ((style & ~LINK) | id) >>> 0;

module.exports = { applySgr, readSgr, parsed, withLink, LINK };
