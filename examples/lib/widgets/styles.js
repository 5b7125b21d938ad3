'use strict';
// Every attribute the style word can carry, and strips of the 256-colour
// palette: the colour cube rotating, the grey ramp standing still (entry 255 is
// not a grey here: the style word uses it for the terminal's default).
const { Attr, style } = require('../cells.js');
const { INSIDE, PANEL_BG } = require('../box.js');

const FG = 231;
const SAMPLES = [
  [
    ['bold', Attr.BOLD], ['faint', Attr.FAINT], ['italic', Attr.ITALIC],
    ['underline', Attr.UNDERLINE], ['bold+underline', Attr.BOLD | Attr.UNDERLINE],
  ],
  [
    ['blink', Attr.BLINK], ['inverse', Attr.INVERSE], ['crossed-out', Attr.CROSSED_OUT],
    ['hidden:', 0], ['secret', Attr.HIDDEN],
  ],
];
const CUBE_STEP_MS = 80;

function drawSamples(canvas, rect, y, samples) {
  let x = rect.x;
  for (const [word, attrs] of samples) {
    x = canvas.text(x, y, word, style(FG, PANEL_BG, attrs), { right: rect.x + rect.w });
    x = canvas.text(x, y, ' ', INSIDE, { right: rect.x + rect.w });
  }
}

function drawStyles(canvas, rect, nowMs) {
  const shift = Math.floor(nowMs / CUBE_STEP_MS);
  const rows = [
    (y) => drawSamples(canvas, rect, y, SAMPLES[0]),
    (y) => drawSamples(canvas, rect, y, SAMPLES[1]),
    (y) => {
      for (let i = 0; i < rect.w; i++) canvas.put(rect.x + i, y, 0x20, style(FG, 16 + ((i * 5 + shift) % 216)));
    },
    (y) => {
      for (let i = 0; i < rect.w; i++) canvas.put(rect.x + i, y, 0x2580, style(232 + (i % 23), 254 - (i % 23)));
    },
  ];
  rows.slice(0, rect.h).forEach((draw, i) => draw(rect.y + i));
}

module.exports = { drawStyles };
