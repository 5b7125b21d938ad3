'use strict';
// A large clock in block digits (changes once a second, its colons blink)
// and the short clock text used in the title bar.
const { INSIDE, PANEL_BG } = require('../box.js');
const { putClipped } = require('../text.js');
const { styleCache } = require('../style-cache.js');

const FONT = {
  0: ['███', '█ █', '█ █', '█ █', '███'],
  1: [' █ ', '██ ', ' █ ', ' █ ', '███'],
  2: ['███', '  █', '███', '█  ', '███'],
  3: ['███', '  █', '███', '  █', '███'],
  4: ['█ █', '█ █', '███', '  █', '  █'],
  5: ['███', '█  ', '███', '  █', '███'],
  6: ['███', '█  ', '███', '█ █', '███'],
  7: ['███', '  █', '  █', '  █', '  █'],
  8: ['███', '█ █', '███', '█ █', '███'],
  9: ['███', '█ █', '███', '  █', '███'],
  ':': [' ', '█', ' ', '█', ' '],
};
const GLYPH_ROWS = 5;
const RAINBOW = [196, 208, 220, 118, 51, 33, 129, 201];
const digitStyle = styleCache((fg) => ({ fg, bg: PANEL_BG }));
const DAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

const two = (n) => String(n).padStart(2, '0');

function formatClock(date) {
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

function formatDate(date) {
  return `${DAYS[date.getDay()]} ${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

function bigTextWidth(text) {
  return [...text].reduce((sum, ch) => sum + FONT[ch][0].length, 0) + text.length - 1;
}

function drawBigText(canvas, x, y, text, colourOf) {
  let col = x;
  [...text].forEach((ch, i) => {
    const glyph = FONT[ch];
    const st = digitStyle(colourOf(ch, i));
    glyph.forEach((row, dy) => canvas.put(col, y + dy, row, st));
    col += glyph[0].length + 1;
  });
}

// The clock widget inside rect; falls back to one line when the digits do
// not fit.
function drawClock(canvas, rect, date) {
  const text = formatClock(date);
  const colonOn = date.getMilliseconds() < 500;
  const shift = date.getSeconds();
  const colourOf = (ch, i) => (ch === ':' ? (colonOn ? 231 : 238) : RAINBOW[(i + shift) % RAINBOW.length]);
  const dateLine = formatDate(date);
  if (rect.w >= bigTextWidth(text) && rect.h >= GLYPH_ROWS + 1) {
    const x = rect.x + Math.floor((rect.w - bigTextWidth(text)) / 2);
    drawBigText(canvas, x, rect.y, text, colourOf);
    const tenths = Math.floor(date.getMilliseconds() / 100);
    canvas.put(rect.x + Math.floor((rect.w - dateLine.length - 4) / 2), rect.y + GLYPH_ROWS, `${dateLine}  .${tenths}`, INSIDE);
  } else {
    putClipped(canvas, rect.x, rect.y, `${text}  ${dateLine}`, digitStyle(RAINBOW[shift % RAINBOW.length]), { right: rect.x + rect.w });
  }
}

module.exports = { drawClock, formatClock };
