'use strict';
// Colours as the rgb layout stores them, one word each: 0 the terminal's
// default, 0x01000000 | n palette entry n, 0x02000000 | 0xRRGGBB that RGB
// colour. Also what the basic layout makes of a colour it cannot store (the
// nearest palette entry) and which depth a terminal can show.
const { describe } = require('./arguments.js');

const PALETTE = 0x01000000;
const RGB = 0x02000000;

// The 16 system colours by name; bright black is also gray or grey.
const NAMES = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
const NAMED = new Map([
  ...NAMES.map((name, n) => [name, n]),
  ...NAMES.map((name, n) => [`bright${name[0].toUpperCase()}${name.slice(1)}`, n + 8]),
  ['gray', 8],
  ['grey', 8],
]);

function checkChannel(value, name) {
  if (!Number.isInteger(value)) throw new TypeError(`${name} must be an integer, got ${describe(value)}`);
  if (value < 0 || value > 255) throw new RangeError(`${name} must be from 0 to 255, got ${value}`);
  return value;
}

function rgbColor(r, g, b) {
  return (RGB | (checkChannel(r, 'r') << 16) | (checkChannel(g, 'g') << 8) | checkChannel(b, 'b')) >>> 0;
}

function paletteColor(n) {
  return (PALETTE | checkChannel(n, 'n')) >>> 0;
}

const HEX = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

// A colour as [kind, value]: kind 0 default, 1 palette (value the index),
// 2 RGB (value 0xRRGGBB); null for anything that is no colour.
function readColor(value) {
  if (typeof value === 'number') return Number.isInteger(value) && value >= 0 && value <= 255 ? [1, value] : null;
  if (typeof value !== 'string') return null;
  if (value === 'default') return [0, 0];
  const named = NAMED.get(value);
  if (named !== undefined) return [1, named];
  if (!HEX.test(value)) return null;
  const digits = value.length === 4 ? [...value.slice(1)].map((d) => d + d).join('') : value.slice(1);
  return [2, parseInt(digits, 16)];
}

const COLOR_FORMS = "'#rgb', '#rrggbb', a colour name, a palette index from 0 to 255 or 'default'";

function badColor(name, value) {
  return new TypeError(`${name} must be a colour (${COLOR_FORMS}), got ${describe(value)}`);
}

// The colour word of value, named `name` in the error.
function colorWord(value, name) {
  const color = readColor(value);
  if (color === null) throw badColor(name, value);
  const [kind, n] = color;
  return kind === 0 ? 0 : ((kind === 1 ? PALETTE : RGB) | n) >>> 0;
}

function parseColor(value) {
  return colorWord(value, 'color');
}

// --- The 256-colour palette ------------------------------------------------

const CUBE = [0, 95, 135, 175, 215, 255];

// The cube level nearest to a channel, the lower one on a tie.
function nearestLevel(c) {
  let best = 0;
  for (let k = 1; k < CUBE.length; k++) if (Math.abs(CUBE[k] - c) < Math.abs(CUBE[best] - c)) best = k;
  return best;
}

// The palette index nearest to an RGB colour among the 6x6x6 cube and the
// 24 greys by squared distance: the cube over the greys on a tie, the lower
// grey between two.
function nearest256(rgb) {
  const r = rgb >> 16;
  const g = (rgb >> 8) & 0xff;
  const b = rgb & 0xff;
  const square = (x) => x * x;
  const [ri, gi, bi] = [nearestLevel(r), nearestLevel(g), nearestLevel(b)];
  const cube = square(CUBE[ri] - r) + square(CUBE[gi] - g) + square(CUBE[bi] - b);
  let grey = 0;
  let greyDistance = Infinity;
  for (let k = 0; k < 24; k++) {
    const level = 8 + 10 * k;
    const distance = square(level - r) + square(level - g) + square(level - b);
    if (distance < greyDistance) {
      grey = k;
      greyDistance = distance;
    }
  }
  return cube <= greyDistance ? 16 + 36 * ri + 6 * gi + bi : 232 + grey;
}

// A colour as the basic layout's byte: 255 the default, names and indices
// as they are, RGB the nearest palette entry. Numbers keep the basic
// meaning (255 the default, others RangeErrors as before).
function basicColorByte(value, name) {
  if (value === undefined) return 255;
  if (typeof value === 'number') {
    if (!Number.isInteger(value) || value < 0 || value > 255) {
      throw new RangeError(`${name} must be a colour from 0 to 255 (255: the terminal's default), got ${describe(value)}`);
    }
    return value;
  }
  const color = readColor(value);
  if (color === null) throw badColor(name, value);
  const [kind, n] = color;
  return kind === 0 ? 255 : kind === 1 ? n : nearest256(n);
}

// A colour word as the colour it asks for (the renderer's reading): kind 0
// default for every word that is not a palette or RGB colour.
function colorOfWord(word) {
  if ((word & 0xff000000) === RGB) return [2, word & 0xffffff];
  if ((word & 0xffffff00) >>> 0 === PALETTE) return [1, word & 0xff];
  return [0, 0];
}

// --- Colour depth ----------------------------------------------------------

const FORCED = new Map([
  ['0', 'none'],
  ['false', 'none'],
  ['', '16'],
  ['1', '16'],
  ['true', '16'],
  ['2', '256'],
  ['3', 'truecolor'],
]);

// What a terminal can show, by the conventions programs share: FORCE_COLOR
// set wins; then NO_COLOR, a stream that is no terminal or TERM=dumb mean
// none; then COLORTERM; then the Windows terminals that say who they are
// (Windows Terminal, also to WSL inside it, and ConEmu with its ANSI
// processing on, which takes 24-bit SGR); then a Windows console with
// neither shows the 16 colours whatever TERM says (TERM is no console's
// own: it comes from a Unix-like shell around it); then a 256-colour TERM;
// else the 16 colours.
function colorDepth(env = process.env, stream = undefined, platform = process.platform) {
  if (env === null || typeof env !== 'object') throw new TypeError(`env must be an object, got ${describe(env)}`);
  if (typeof platform !== 'string') throw new TypeError(`platform must be a string, got ${describe(platform)}`);
  const force = env.FORCE_COLOR;
  if (force !== undefined) return FORCED.get(String(force)) ?? (Number(force) > 3 ? 'truecolor' : '16');
  if (env.NO_COLOR) return 'none';
  if (stream != null && !stream.isTTY) return 'none';
  if (env.TERM === 'dumb') return 'none';
  if (env.COLORTERM === 'truecolor' || env.COLORTERM === '24bit') return 'truecolor';
  if (env.WT_SESSION) return 'truecolor';
  if (env.ConEmuANSI === 'ON') return 'truecolor';
  if (platform === 'win32') return '16';
  if (typeof env.TERM === 'string' && env.TERM.includes('256color')) return '256';
  return '16';
}

module.exports = {
  PALETTE,
  RGB,
  basicColorByte,
  colorDepth,
  colorOfWord,
  colorWord,
  nearest256,
  paletteColor,
  parseColor,
  rgbColor,
};
