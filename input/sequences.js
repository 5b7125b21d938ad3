'use strict';
// What a complete escape sequence from the terminal means. The decoder has
// already found where the sequence starts and ends; here its parameters are
// read and turned into a key, mouse or focus event, or `unknown`.
//
// Keys: the PC-style forms with the modifier parameter (`CSI 1;5A`,
// `CSI 3;2~`), SS3 (`ESC O A`, `ESC O P`), the Home/End/F1-F5 variants of
// other terminals (`CSI 1~`, `CSI 7~`, `CSI 11~`, `CSI [A`), rxvt's shifted
// and control forms (`CSI a`, `ESC O a`, `CSI 2$`, `CSI 2^`), and the
// "modify other keys" forms (`CSI 27;5;13~`, `CSI 13;5u`). Mouse: SGR
// (`CSI < b;x;y M/m`), urxvt (`CSI b;x;y M`) and X10 (`CSI M` + 3 bytes).

const key = (name, ctrl, alt, shift, sequence) => ({ type: 'key', key: name, ctrl, alt, shift, sequence });
const unknown = (sequence) => ({ type: 'unknown', sequence });

// Final byte of `CSI [1;m] X` and of `SS3 X`.
const LETTER_KEYS = {
  A: 'up', B: 'down', C: 'right', D: 'left', H: 'home', F: 'end',
  P: 'f1', Q: 'f2', R: 'f3', S: 'f4',
};
// Keypad keys in application mode, SS3 only.
const KEYPAD_KEYS = {
  M: 'enter', X: '=', j: '*', k: '+', l: ',', m: '-', n: '.', o: '/',
  p: '0', q: '1', r: '2', s: '3', t: '4', u: '5', v: '6', w: '7', x: '8', y: '9',
};
// rxvt: `CSI a` is shift+up, `ESC O a` is ctrl+up.
const RXVT_ARROWS = { a: 'up', b: 'down', c: 'right', d: 'left' };
// The number of `CSI n ~`.
const TILDE_KEYS = {
  1: 'home', 2: 'insert', 3: 'delete', 4: 'end', 5: 'pageup', 6: 'pagedown', 7: 'home', 8: 'end',
  11: 'f1', 12: 'f2', 13: 'f3', 14: 'f4', 15: 'f5', 17: 'f6', 18: 'f7', 19: 'f8', 20: 'f9', 21: 'f10',
  23: 'f11', 24: 'f12',
};
// rxvt ends the `CSI n ~` keys with another byte to say which modifiers were held.
const RXVT_TILDE_MODIFIERS = { '~': 0, $: 1, '^': 4, '@': 5 };
const LINUX_FUNCTION_KEYS = { A: 'f1', B: 'f2', C: 'f3', D: 'f4', E: 'f5' };

const BUTTONS = ['left', 'middle', 'right', 'none'];
const WHEELS = ['up', 'down', 'left', 'right'];

const PASTE_START = Symbol('paste start');
const DEFAULT = -1; // an empty parameter

// The parameters between `from` and `to`: numbers separated by ";", an empty
// one as DEFAULT. null when anything else is there (sub-parameters, a
// private marker past the start).
function readParams(bytes, from, to) {
  const params = [];
  let value = DEFAULT;
  for (let i = from; i < to; i++) {
    const b = bytes[i];
    if (b >= 0x30 && b <= 0x39) value = (value === DEFAULT ? 0 : value * 10) + (b - 0x30);
    else if (b === 0x3b) {
      params.push(value);
      value = DEFAULT;
    } else return null;
  }
  if (from < to) params.push(value);
  return params;
}

// The modifier parameter of the PC-style keys: 1 + (shift 1, alt 2, ctrl 4,
// meta 8); meta has no field of its own and is left out. -1 when invalid.
function modifierBits(param) {
  if (param === DEFAULT) return 0;
  if (!Number.isSafeInteger(param) || param < 1) return -1;
  return (param - 1) & 7;
}

function modifiedKey(name, bits, sequence) {
  if (bits < 0) return unknown(sequence);
  return key(name, (bits & 4) !== 0, (bits & 2) !== 0, (bits & 1) !== 0, sequence);
}

// `[1;m]`: no parameters, or 1 (or empty) and the modifier; also the lone
// modifier some terminals send with SS3.
function letterModifier(params) {
  if (params.length === 0) return 0;
  if (params.length === 1) return modifierBits(params[0]);
  if (params.length === 2 && (params[0] === 1 || params[0] === DEFAULT)) return modifierBits(params[1]);
  return -1;
}

// The key of a Unicode code point, as the "modify other keys" forms send it.
function codeKey(code) {
  if (code === 13) return 'enter';
  if (code === 9) return 'tab';
  if (code === 127 || code === 8) return 'backspace';
  if (code === 27) return 'escape';
  if (code < 0x20 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return null;
  return String.fromCodePoint(code);
}

// A mouse report: b the button code (X10's byte less 32), x and y counted
// from 1. Bits of b: 0-1 the button (3: none, or an X10 release), 2 shift,
// 3 alt, 4 ctrl, 5 motion, 6 wheel, 7 buttons 8-11 (no name: null).
function mouseEvent(b, x, y, released) {
  const safe = Number.isSafeInteger(b) && Number.isSafeInteger(x) && Number.isSafeInteger(y);
  if (!safe || b < 0 || (b & 128) !== 0 || x < 1 || y < 1) return null;
  const low = b & 3;
  let action = 'press';
  if ((b & 64) !== 0) action = 'wheel';
  else if ((b & 32) !== 0) action = low === 3 ? 'move' : 'drag';
  else if (released || low === 3) action = 'release';
  return {
    type: 'mouse',
    action,
    button: action === 'wheel' ? WHEELS[low] : BUTTONS[low],
    x: x - 1,
    y: y - 1,
    ctrl: (b & 16) !== 0,
    alt: (b & 8) !== 0,
    shift: (b & 4) !== 0,
  };
}

// `ESC [ M b x y`, each byte 32 more than its value.
function x10Mouse(bytes, start) {
  const event = mouseEvent(bytes[start + 3] - 32, bytes[start + 4] - 32, bytes[start + 5] - 32, false);
  return event ?? unknown(bytes.latin1Slice(start, start + 6));
}

// `ESC [ [ X`: the F1-F5 of the Linux console.
function linuxFunctionKey(bytes, start) {
  const sequence = bytes.latin1Slice(start, start + 4);
  const name = LINUX_FUNCTION_KEYS[sequence[3]];
  return name ? key(name, false, false, false, sequence) : unknown(sequence);
}

// A CSI sequence from `start` (the ESC) to `end` (after the final byte);
// the parameters, and a private marker before them, begin at start + 2.
// Intermediate bytes make it unknown, except rxvt's `$` (taken here as final).
function csiEvent(bytes, start, end) {
  const finalByte = bytes[end - 1];
  let from = start + 2;
  const marker = bytes[from] >= 0x3c && bytes[from] <= 0x3f ? bytes[from++] : 0;
  const params = readParams(bytes, from, end - 1);
  if (marker === 0x3c && params !== null && (finalByte === 0x4d || finalByte === 0x6d) && params.length === 3) {
    const event = mouseEvent(params[0], params[1], params[2], finalByte === 0x6d);
    if (event) return event;
  }
  if (marker === 0 && params !== null) {
    if (finalByte === 0x4d && params.length === 3) {
      const event = mouseEvent(params[0] - 32, params[1], params[2], false);
      if (event) return event;
    } else if (finalByte === 0x7e && params.length === 1 && params[0] === 200) {
      return PASTE_START;
    } else {
      const event = csiKey(params, String.fromCharCode(finalByte), bytes.latin1Slice(start, end));
      if (event) return event;
    }
  }
  return unknown(bytes.latin1Slice(start, end));
}

function csiKey(params, final, sequence) {
  if (params.length === 0 && (final === 'I' || final === 'O')) return { type: 'focus', focused: final === 'I' };
  // After CSI a lone parameter (`CSI 2A`) would be a count: no key sends one.
  if (LETTER_KEYS[final] && params.length !== 1) return modifiedKey(LETTER_KEYS[final], letterModifier(params), sequence);
  if (final === 'Z') {
    const bits = letterModifier(params);
    return modifiedKey('tab', bits < 0 ? bits : bits | 1, sequence);
  }
  if (RXVT_ARROWS[final] && params.length === 0) return key(RXVT_ARROWS[final], false, false, true, sequence);
  if (final in RXVT_TILDE_MODIFIERS) return tildeKey(params, RXVT_TILDE_MODIFIERS[final], final === '~', sequence);
  if (final === 'u' && (params.length === 1 || params.length === 2)) {
    const name = codeKey(params[0]);
    return name === null ? null : modifiedKey(name, params.length === 2 ? modifierBits(params[1]) : 0, sequence);
  }
  return null;
}

// `CSI n ~`, `CSI n;m ~` and `CSI 27;m;code ~`; rxvt's forms carry no
// modifier parameter (withModifier false) but their own bits.
function tildeKey(params, bits, withModifier, sequence) {
  if (withModifier && params.length === 3 && params[0] === 27) {
    const name = codeKey(params[2]);
    return name === null ? null : modifiedKey(name, modifierBits(params[1]), sequence);
  }
  const name = TILDE_KEYS[params[0]];
  if (!name) return null;
  if (params.length === 1) return modifiedKey(name, bits, sequence);
  if (params.length === 2 && withModifier) return modifiedKey(name, modifierBits(params[1]), sequence);
  return null;
}

// `ESC O [params] X`.
function ss3Event(bytes, start, end) {
  const sequence = bytes.latin1Slice(start, end);
  const final = sequence[end - start - 1];
  const params = readParams(bytes, start + 2, end - 1);
  if (params === null) return unknown(sequence);
  const name = LETTER_KEYS[final] ?? KEYPAD_KEYS[final];
  if (name) return modifiedKey(name, letterModifier(params), sequence);
  if (RXVT_ARROWS[final] && params.length === 0) return key(RXVT_ARROWS[final], true, false, false, sequence);
  return unknown(sequence);
}

module.exports = { PASTE_START, key, unknown, csiEvent, ss3Event, x10Mouse, linuxFunctionKey };
