'use strict';
// SGR parameters into the three rgb-layout words a pen writes with: the
// style word (attributes, underline style, link id), the foreground and the
// background colour word. Parameters are read straight from the text with
// charCode loops into reused typed arrays, so a frame full of styling
// allocates nothing here.

const BOLD = 1 << 16;
const FAINT = 1 << 17;
const ITALIC = 1 << 18;
const UNDERLINE = 1 << 19;
const BLINK = 1 << 20;
const INVERSE = 1 << 21;
const HIDDEN = 1 << 22;
const CROSSED_OUT = 1 << 23;
const UNDERLINE_SHIFT = 24;
const UNDERLINE_STYLE = 7 << UNDERLINE_SHIFT;
const LINK = 0xffff;
const PALETTE = 0x01000000;
const RGB = 0x02000000;

// SGR 1-9 in order; 6 (rapid blink) blinks as 5 does.
const ATTRIBUTE_OF = [0, BOLD, FAINT, ITALIC, UNDERLINE, BLINK, BLINK, INVERSE, HIDDEN, CROSSED_OUT];
// SGR 20-29: what each one switches off (21 is handled on its own).
const OFF_OF = [0, 0, BOLD | FAINT, ITALIC, UNDERLINE | UNDERLINE_STYLE, BLINK, 0, INVERSE, HIDDEN, CROSSED_OUT];

const MAX_PARAMS = 32;
const EMPTY = -1;
const values = new Int32Array(MAX_PARAMS);
// 1 where the parameter was joined to the one before it with ':'.
const joined = new Uint8Array(MAX_PARAMS);

// A fresh pen: no attributes, default colours, no link.
function createPen() {
  return { style: 0, fg: 0, bg: 0 };
}

function resetPen(pen) {
  pen.style = 0;
  pen.fg = 0;
  pen.bg = 0;
}

// Reads text[start, end) (the bytes between CSI and 'm') into values and
// joined. Returns the parameter count; a parameter past MAX_PARAMS is lost.
function readParams(text, start, end) {
  let count = 0;
  let value = EMPTY;
  let colon = 0;
  for (let i = start; i < end; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0x30 && c <= 0x39) {
      value = value === EMPTY ? c - 0x30 : Math.min(value * 10 + c - 0x30, 0xffff);
    } else if (c === 0x3b || c === 0x3a) {
      if (count < MAX_PARAMS) {
        values[count] = value;
        joined[count++] = colon;
      }
      value = EMPTY;
      colon = c === 0x3a ? 1 : 0;
    }
  }
  if (count < MAX_PARAMS) {
    values[count] = value;
    joined[count++] = colon;
  }
  return count;
}

const valueAt = (i, count) => (i < count && values[i] !== EMPTY ? values[i] : 0);

// The colour word of an extended colour (38, 48, 58) whose parameters begin
// at i, and where the parameters after it begin, in extendedEnd. -1 leaves
// the colour as it was.
let extendedEnd = 0;
function extendedColour(i, count) {
  if (i + 1 < count && joined[i + 1]) {
    // Colon form: every joined parameter belongs to this one.
    let end = i + 1;
    while (end < count && joined[end]) end++;
    extendedEnd = end;
    const kind = valueAt(i + 1, count);
    if (kind === 5 && end - i >= 3) return paletteWord(valueAt(i + 2, count));
    // 38:2:Pi:r:g:b carries a colour space id before the channels, 38:2:r:g:b does not.
    if (kind === 2 && end - i >= 6) return rgbWord(valueAt(i + 3, count), valueAt(i + 4, count), valueAt(i + 5, count));
    if (kind === 2 && end - i === 5) return rgbWord(valueAt(i + 2, count), valueAt(i + 3, count), valueAt(i + 4, count));
    return -1;
  }
  const kind = valueAt(i + 1, count);
  if (kind === 5) {
    extendedEnd = Math.min(i + 3, count);
    return i + 2 < count ? paletteWord(valueAt(i + 2, count)) : -1;
  }
  if (kind === 2) {
    extendedEnd = Math.min(i + 5, count);
    return i + 4 < count ? rgbWord(valueAt(i + 2, count), valueAt(i + 3, count), valueAt(i + 4, count)) : -1;
  }
  extendedEnd = Math.min(i + 2, count);
  return -1;
}

const paletteWord = (n) => (n <= 255 ? (PALETTE | n) >>> 0 : -1);
const rgbWord = (r, g, b) => (r <= 255 && g <= 255 && b <= 255 ? (RGB | (r << 16) | (g << 8) | b) >>> 0 : -1);

// Applies the SGR whose parameters are text[start, end) to pen.
function applySgr(pen, text, start, end) {
  const count = readParams(text, start, end);
  let style = pen.style;
  let fg = pen.fg;
  let bg = pen.bg;
  let i = 0;
  while (i < count) {
    const p = values[i] === EMPTY ? 0 : values[i];
    let next = i + 1;
    if (p === 38 || p === 48 || p === 58) {
      const word = extendedColour(i, count);
      next = extendedEnd;
      if (word >= 0 && p === 38) fg = word;
      else if (word >= 0 && p === 48) bg = word;
    } else {
      // Sub-parameters of anything but an extended colour belong to it alone.
      while (next < count && joined[next]) next++;
      if (p === 0) {
        // A link is not a graphic rendition: it outlasts the reset.
        style &= LINK;
        fg = 0;
        bg = 0;
      } else if (p === 4 && next > i + 1) {
        const kind = valueAt(i + 1, count);
        if (kind === 0) style &= ~(UNDERLINE | UNDERLINE_STYLE);
        else if (kind <= 5) style = (style & ~UNDERLINE_STYLE) | UNDERLINE | ((kind - 1) << UNDERLINE_SHIFT);
      } else if (p === 4) {
        style = (style & ~UNDERLINE_STYLE) | UNDERLINE;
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
    }
    i = next;
  }
  pen.style = style >>> 0;
  pen.fg = fg >>> 0;
  pen.bg = bg >>> 0;
}

// The pen's style word with another link id.
const withLink = (style, id) => ((style & ~LINK) | id) >>> 0;

module.exports = { applySgr, createPen, resetPen, withLink, LINK };
