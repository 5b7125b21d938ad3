'use strict';
// What a TerminalGuard's argument asks for, read and refused exactly as the
// native guard reads it: the same order, the same error classes, codes and
// messages.
const { types } = require('node:util');
const { bindingError } = require('./errors.js');

const OPTION_NAMES = ['mouse', 'altScreen', 'bracketedPaste', 'focusEvents', 'kittyKeyboard'];
const MOUSE_LEVELS = ['click', 'drag', 'motion'];
const MAX_KEYBOARD_FLAGS = 255;
// Longer strings are cut in messages, so that a message stays a line.
const SHOWN_CHARACTERS = 20;
const NOT_A_BOOLEAN = 'Failed to convert napi value into native type `bool`';

// The boolean form: mouse reporting and bracketed paste come and go
// together, on the alternate screen.
const fromMouseFlag = (mouse) => ({
  mouse: mouse ? 'motion' : 'off',
  altScreen: true,
  bracketedPaste: mouse,
  focusEvents: false,
  kittyKeyboard: 0,
});

// Text crosses into the native module as UTF-8, where a lone surrogate
// becomes U+FFFD.
const wellFormed = (text) => text.toWellFormed();

// A refused option value as a message shows it: 42, true, null, "text" (cut
// after 20 characters, never inside one), or the kind of anything else.
function shown(value) {
  if (value === undefined) return 'undefined';
  if (value === null) return 'null';
  switch (typeof value) {
    case 'number':
    case 'boolean':
      return String(value);
    case 'string': {
      const characters = Array.from(wellFormed(value));
      const cut = characters.slice(0, SHOWN_CHARACTERS).join('');
      return characters.length > SHOWN_CHARACTERS ? `"${cut}..."` : `"${cut}"`;
    }
    case 'symbol':
      return 'symbol';
    case 'function':
      return 'function';
    case 'bigint':
      return 'bigint';
    default:
      return 'object';
  }
}

const refuse = (Kind, code, what, value) => bindingError(Kind, code, `${what}, got ${shown(value)}`);

function booleanOption(options, name, fallback) {
  const value = options[name];
  if (value === undefined) return fallback;
  if (typeof value !== 'boolean') throw refuse(TypeError, 'BooleanExpected', `${name} must be a boolean`, value);
  return value;
}

function mouseOption(options) {
  const value = options.mouse;
  if (value === undefined) return 'off';
  if (typeof value === 'boolean') return value ? 'motion' : 'off';
  if (typeof value === 'string' && MOUSE_LEVELS.includes(wellFormed(value))) return value;
  throw refuse(TypeError, 'InvalidArg', "mouse must be a boolean, 'click', 'drag' or 'motion'", value);
}

function keyboardFlagsOption(options) {
  const value = options.kittyKeyboard;
  if (value === undefined) return 0;
  const what = 'kittyKeyboard must be an integer';
  if (typeof value !== 'number') throw refuse(TypeError, 'NumberExpected', what, value);
  if (!Number.isInteger(value)) throw refuse(TypeError, 'InvalidArg', what, value);
  if (value < 0 || value > MAX_KEYBOARD_FLAGS) {
    throw refuse(RangeError, 'InvalidArg', 'kittyKeyboard must be from 0 to 255', value);
  }
  return value + 0; // -0 pushes nothing, as 0
}

// A misspelt option would otherwise be ignored, and the guard would enter
// modes the program did not ask for. Own enumerable string keys, as listed.
function refuseUnknownOptions(options) {
  for (const name of Object.keys(options)) {
    if (!OPTION_NAMES.includes(name)) {
      throw bindingError(TypeError, 'InvalidArg', `TerminalGuard has no option "${wellFormed(name)}"`);
    }
  }
}

// Read in the order the options are documented; the first refusal wins. A
// getter that throws passes its exception on as it is.
function modesFromOptions(options) {
  refuseUnknownOptions(options);
  const mouse = mouseOption(options);
  const altScreen = booleanOption(options, 'altScreen', true);
  const bracketedPaste = booleanOption(options, 'bracketedPaste', true);
  const focusEvents = booleanOption(options, 'focusEvents', false);
  const kittyKeyboard = keyboardFlagsOption(options);
  return { mouse, altScreen, bracketedPaste, focusEvents, kittyKeyboard };
}

// Nothing, null or a boolean is the old mouse flag; any other object but an
// array is an options object (a proxy is no array here, whatever it wraps);
// anything else is refused.
function guardModes(argument) {
  if (argument === undefined || argument === null) return fromMouseFlag(false);
  if (typeof argument === 'object' && (!Array.isArray(argument) || types.isProxy(argument))) {
    return modesFromOptions(argument);
  }
  if (typeof argument === 'boolean') return fromMouseFlag(argument);
  throw bindingError(Error, 'BooleanExpected', NOT_A_BOOLEAN);
}

module.exports = { guardModes };
