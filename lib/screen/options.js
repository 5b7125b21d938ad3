'use strict';
// A screen's options: each checked before the terminal is touched, then
// turned into what the guard and the renderer take.
const { colorDepth } = require('celldelta/cells');
const { checkFps } = require('./frame-clock.js');
const { refuseUnknownOptions } = require('../common/unknown-options.js');

const DEFAULT_FPS = 60;
const LAYOUTS = ['basic', 'rgb'];

const OPTION_NAMES = [
  'mouse', 'altScreen', 'bracketedPaste', 'focusEvents', 'kittyKeyboard',
  'layout', 'colors', 'synchronized', 'fps', 'draw', 'input', 'escapeTimeout', 'maxPasteBytes',
  'exitOnCtrlC', 'suspendOnCtrlZ', 'patchConsole', 'inline', 'rows',
];

function checkFlag(options, name) {
  const value = options[name] ?? true;
  if (typeof value !== 'boolean') throw new TypeError(`Screen: ${name} must be a boolean, got ${typeof value}`);
  return value;
}

function checkDrawing({ fps = DEFAULT_FPS, draw = null, layout = 'basic', synchronized }) {
  checkFps(fps);
  if (draw !== null && typeof draw !== 'function') throw new TypeError('Screen: draw must be a function');
  if (!LAYOUTS.includes(layout)) throw new RangeError(`Screen: layout must be 'basic' or 'rgb', got ${String(layout)}`);
  if (![undefined, true, false, 'auto'].includes(synchronized)) {
    throw new TypeError(`Screen: synchronized must be true, false or 'auto', got ${String(synchronized)}`);
  }
  return { fps, draw, layout, autoSynchronized: synchronized === 'auto' };
}

// Inline: below the shell's prompt, not on the alternate screen, and
// `altScreen: false` means the same. `rows` is the live region's height.
function checkInline({ inline = false, altScreen = true, rows }) {
  if (typeof inline !== 'boolean') throw new TypeError(`Screen: inline must be a boolean, got ${typeof inline}`);
  if (typeof altScreen !== 'boolean') throw new TypeError(`Screen: altScreen must be a boolean, got ${typeof altScreen}`);
  const isInline = inline || !altScreen;
  if (rows !== undefined) {
    if (!isInline) throw new TypeError('Screen: rows is an option of an inline screen');
    if (!Number.isInteger(rows) || rows < 1 || rows > 0xffff) {
      throw new RangeError(`Screen: rows must be an integer from 1 to 65535, got ${String(rows)}`);
    }
  }
  return { inline: isInline, inlineRows: rows ?? null };
}

// Everything the screen decides by itself, in the order the checks are made.
function checkScreenOptions(options) {
  if (options === null || typeof options !== 'object') throw new TypeError('Screen: options must be an object');
  refuseUnknownOptions('Screen', options, OPTION_NAMES);
  const drawing = checkDrawing(options);
  const exitOnCtrlC = checkFlag(options, 'exitOnCtrlC');
  const patchConsole = checkFlag(options, 'patchConsole');
  const suspendOnCtrlZ = checkFlag(options, 'suspendOnCtrlZ');
  return { ...drawing, exitOnCtrlC, patchConsole, suspendOnCtrlZ, ...checkInline(options) };
}

// The guard checks its own options.
const guardOptions = ({ mouse = false, bracketedPaste = true, focusEvents = false, kittyKeyboard = 0 }, inline) =>
  ({ mouse, altScreen: !inline, bracketedPaste, focusEvents, kittyKeyboard });

// The screen owns whole rows of the terminal, so the compact encoder may
// scroll them. Colours are what the terminal the frames go to says it shows,
// by the same conventions the writer follows.
function rendererOptions({ layout = 'basic', synchronized, colors }) {
  const options = { layout, compact: true, fullWidth: true };
  if (typeof synchronized === 'boolean') options.synchronized = synchronized;
  options.colors = colors ?? colorDepth(process.env, process.stdout);
  return options;
}

// The reader's own defaults stand for what is not given.
function readOptions({ escapeTimeout, maxPasteBytes }) {
  const options = {};
  if (escapeTimeout !== undefined) options.escapeTimeout = escapeTimeout;
  if (maxPasteBytes !== undefined) options.maxPasteBytes = maxPasteBytes;
  return options;
}

module.exports = { checkScreenOptions, guardOptions, rendererOptions, readOptions };
