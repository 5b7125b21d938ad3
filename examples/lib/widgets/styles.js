'use strict';
// Every attribute the style word can carry, and strips of the 256-colour
// palette: the colour cube rotating, the grey ramp standing still (entry 255 is
// not a grey here: the style word uses it for the terminal's default).
const { style } = require('celldelta/cells');
const { putClipped } = require('../text.js');
const { INSIDE, PANEL_BG } = require('../box.js');

const FG = 231;
const SAMPLES = [
  [
    ['bold', { bold: true }], ['faint', { faint: true }], ['italic', { italic: true }],
    ['underline', { underline: true }], ['bold+underline', { bold: true, underline: true }],
  ],
  [
    ['blink', { blink: true }], ['inverse', { inverse: true }], ['crossed-out', { crossedOut: true }],
    ['hidden:', {}], ['secret', { hidden: true }],
  ],
];
const CUBE_STEP_MS = 80;

function drawSamples(canvas, rect, y, samples) {
  let x = rect.x;
  for (const [word, attributes] of samples) {
    x = putClipped(canvas, x, y, word, style({ fg: FG, bg: PANEL_BG, ...attributes }), { right: rect.x + rect.w });
    x = putClipped(canvas, x, y, ' ', INSIDE, { right: rect.x + rect.w });
  }
}

function drawStyles(canvas, rect, nowMs) {
  const shift = Math.floor(nowMs / CUBE_STEP_MS);
  const rows = [
    (y) => drawSamples(canvas, rect, y, SAMPLES[0]),
    (y) => drawSamples(canvas, rect, y, SAMPLES[1]),
    (y) => {
      for (let i = 0; i < rect.w; i++) canvas.put(rect.x + i, y, ' ', style({ fg: FG, bg: 16 + ((i * 5 + shift) % 216) }));
    },
    (y) => {
      for (let i = 0; i < rect.w; i++) canvas.put(rect.x + i, y, '▀', style({ fg: 232 + (i % 23), bg: 254 - (i % 23) }));
    },
  ];
  rows.slice(0, rect.h).forEach((draw, i) => draw(rect.y + i));
}

module.exports = { drawStyles };
