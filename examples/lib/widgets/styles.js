'use strict';
// Every attribute a cell can carry, 24-bit colour, the 256-colour palette and
// a hyperlink: a hue sweep in RGB drifting along, the colour cube rotating,
// the 24 greys standing still, and a link to the package's README.
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { rgbColor } = require('celldelta/cells');
const { putClipped } = require('../text.js');
const { INSIDE, PANEL_BG } = require('../box.js');

const FG = 231;
const SAMPLES = [
  [
    ['bold', { bold: true }], ['faint', { faint: true }], ['italic', { italic: true }],
    ['underline', { underline: true }], ['curly', { underline: 'curly' }],
  ],
  [
    ['blink', { blink: true }], ['inverse', { inverse: true }], ['crossed-out', { crossedOut: true }],
    ['hidden:', {}], ['secret', { hidden: true }],
  ],
].map((row) => row.map(([word, attributes]) => [word, Object.freeze({ fg: FG, bg: PANEL_BG, ...attributes })]));
const CUBE = Array.from({ length: 216 }, (_, i) => Object.freeze({ fg: FG, bg: 16 + i }));
const GREYS = Array.from({ length: 24 }, (_, i) => Object.freeze({ fg: 232 + i, bg: 255 - i }));
const CUBE_STEP_MS = 80;
// Every cell of the sweep changes at each step, so it steps a few times a
// second rather than every frame.
const HUE_STEP_MS = 250;

// A file URL is printable ASCII (the rest percent-encoded), as links must be.
const README_URI = pathToFileURL(path.join(__dirname, '..', '..', '..', 'README.md')).href;
const LABEL = Object.freeze({ fg: 245, bg: PANEL_BG });
const LINK = Object.freeze({ fg: '#5fafff', bg: PANEL_BG, underline: true, link: README_URI });

// Hue (degrees) at full saturation and half lightness, as a colour word.
function hueColor(hue) {
  const channel = (n) => {
    const k = (n + hue / 30) % 12;
    return Math.round(255 * (0.5 - 0.5 * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
  };
  return rgbColor(channel(0), channel(8), channel(4));
}

function drawSamples(canvas, rect, y, samples) {
  let x = rect.x;
  for (const [word, st] of samples) {
    x = putClipped(canvas, x, y, word, st, { right: rect.x + rect.w });
    x = putClipped(canvas, x, y, ' ', INSIDE, { right: rect.x + rect.w });
  }
}

// Upper halves in one hue, lower halves a sixth of the circle on: two rows
// of the sweep per row of cells. Colour words go straight into the cells.
function drawHues(canvas, rect, y, nowMs) {
  const shift = Math.floor(nowMs / HUE_STEP_MS) * 12;
  for (let i = 0; i < rect.w; i++) {
    const hue = (i * 360) / rect.w + shift;
    canvas.put(rect.x + i, y, '▀', 0, hueColor(hue % 360), hueColor((hue + 60) % 360));
  }
}

function drawLink(canvas, rect, y) {
  const right = rect.x + rect.w;
  const x = putClipped(canvas, rect.x, y, 'a link: ', LABEL, { right });
  putClipped(canvas, putClipped(canvas, x, y, 'README.md', LINK, { right }), y, ' (where the terminal has links)', LABEL, { right });
}

function drawStyles(canvas, rect, nowMs) {
  const shift = Math.floor(nowMs / CUBE_STEP_MS);
  const rows = [
    (y) => drawSamples(canvas, rect, y, SAMPLES[0]),
    (y) => drawSamples(canvas, rect, y, SAMPLES[1]),
    (y) => drawHues(canvas, rect, y, nowMs),
    (y) => {
      for (let i = 0; i < rect.w; i++) canvas.put(rect.x + i, y, ' ', CUBE[(i * 5 + shift) % 216]);
    },
    (y) => {
      for (let i = 0; i < rect.w; i++) canvas.put(rect.x + i, y, '▀', GREYS[i % 24]);
    },
    (y) => drawLink(canvas, rect, y),
  ];
  rows.slice(0, rect.h).forEach((draw, i) => draw(rect.y + i));
}

module.exports = { drawStyles, README_URI };
