'use strict';
// What a complete escape sequence from the terminal means. The decoder has
// already found where the sequence starts and ends; here its parameters are
// read and turned into a key, mouse or focus event, a reply to a query, or
// `unknown`.
//
// Keys: the PC-style forms with the modifier parameter (`CSI 1;5A`,
// `CSI 3;2~`), SS3 (`ESC O A`, `ESC O P`), the Home/End/F1-F5 variants of
// other terminals (`CSI 1~`, `CSI 7~`, `CSI 11~`, `CSI [A`), rxvt's shifted
// and control forms (`CSI a`, `ESC O a`, `CSI 2$`, `CSI 2^`), and the
// "modify other keys" forms (`CSI 27;5;13~`), and the kitty keyboard
// protocol's (`CSI 13;2u`, `CSI 1;5:3A`). Mouse: SGR (`CSI < b;x;y M/m`),
// urxvt (`CSI b;x;y M`) and X10 (`CSI M` + 3 bytes).
const { key, keyWithBits, legacyBits, codeKey, readFields, protocolKey, protocolLegacyKey, DEFAULT, SHIFT } = require('./keys.js');
const { modeReport, cursorReport, keyboardFlags, deviceAttributes } = require('./replies.js');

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

function modifiedKey(name, bits, sequence) {
  return bits < 0 ? unknown(sequence) : keyWithBits(name, bits, sequence);
}

// `[1;m]`: no parameters, or 1 (or empty) and the modifier; also the lone
// modifier some terminals send with SS3.
function letterModifier(params) {
  if (params.length === 0) return 0;
  if (params.length === 1) return legacyBits(params[0]);
  if (params.length === 2 && (params[0] === 1 || params[0] === DEFAULT)) return legacyBits(params[1]);
  return -1;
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
// Intermediate bytes make it unknown, except rxvt's `$` (taken here as
// final) and DECRPM's `$ y`. reportExpected: the program waits for a cursor
// position report, so `CSI 1;m R` is one and not F3 with modifiers.
function csiEvent(bytes, start, end, reportExpected) {
  const finalByte = bytes[end - 1];
  let from = start + 2;
  const marker = bytes[from] >= 0x3c && bytes[from] <= 0x3f ? bytes[from++] : 0;
  if (finalByte === 0x79 && end - 2 > from && bytes[end - 2] === 0x24 && (marker === 0 || marker === 0x3f)) {
    return modeReport(readParams(bytes, from, end - 2), marker !== 0) ?? unknownOf(bytes, start, end);
  }
  if (finalByte === 0x75 && marker === 0) {
    return protocolKey(readFields(bytes, from, end - 1), bytes.latin1Slice(start, end)) ?? unknownOf(bytes, start, end);
  }
  const params = readParams(bytes, from, end - 1);
  if (params === null) {
    return (marker === 0 && protocolForm(bytes, from, end, bytes.latin1Slice(start, end))) || unknownOf(bytes, start, end);
  }
  if (marker === 0x3c && (finalByte === 0x4d || finalByte === 0x6d) && params.length === 3) {
    return mouseEvent(params[0], params[1], params[2], finalByte === 0x6d) ?? unknownOf(bytes, start, end);
  }
  if (marker === 0x3f) {
    const reply = finalByte === 0x75 ? keyboardFlags(params) : finalByte === 0x63 ? deviceAttributes(params) : null;
    return reply ?? unknownOf(bytes, start, end);
  }
  if (marker !== 0) return unknownOf(bytes, start, end);
  if (finalByte === 0x4d && params.length === 3) {
    const event = mouseEvent(params[0] - 32, params[1], params[2], false);
    if (event) return event;
  } else if (finalByte === 0x7e && params.length === 1 && params[0] === 200) {
    return PASTE_START;
  } else if (finalByte === 0x52 && params.length === 2 && (reportExpected || !isModifiedF3(params))) {
    return cursorReport(params);
  } else {
    const event = csiKey(params, String.fromCharCode(finalByte), bytes.latin1Slice(start, end));
    if (event) return event;
  }
  return unknownOf(bytes, start, end);
}

const unknownOf = (bytes, start, end) => unknown(bytes.latin1Slice(start, end));

// `CSI 1;m R` with a modifier from 2 to 16 is also what F3 with modifiers sends.
const isModifiedF3 = (params) => (params[0] === 1 || params[0] === DEFAULT) && params[1] >= 2 && params[1] <= 16;

// A key of the legacy forms with sub-parameters (the protocol's event type):
// `CSI 1 ; mods : event X` or `CSI n ; mods : event ~`.
function protocolForm(bytes, from, end, sequence) {
  const fields = readFields(bytes, from, end - 1);
  if (fields === null) return null;
  const final = String.fromCharCode(bytes[end - 1]);
  const first = fields[0][0];
  let name;
  if (LETTER_KEYS[final] && (first === 1 || first === DEFAULT)) name = LETTER_KEYS[final];
  else if (final === '~') name = TILDE_KEYS[first];
  return name ? protocolLegacyKey(fields, name, sequence) : null;
}

function csiKey(params, final, sequence) {
  if (params.length === 0 && (final === 'I' || final === 'O')) return { type: 'focus', focused: final === 'I' };
  // After CSI a lone parameter (`CSI 2A`) would be a count: no key sends one.
  if (LETTER_KEYS[final] && params.length !== 1) return modifiedKey(LETTER_KEYS[final], letterModifier(params), sequence);
  if (final === 'Z') {
    const bits = letterModifier(params);
    return modifiedKey('tab', bits < 0 ? bits : bits | SHIFT, sequence);
  }
  if (RXVT_ARROWS[final] && params.length === 0) return key(RXVT_ARROWS[final], false, false, true, sequence);
  if (final in RXVT_TILDE_MODIFIERS) return tildeKey(params, RXVT_TILDE_MODIFIERS[final], final === '~', sequence);
  return null;
}

// `CSI n ~`, `CSI n;m ~` and `CSI 27;m;code ~`; rxvt's forms carry no
// modifier parameter (withModifier false) but their own bits.
function tildeKey(params, bits, withModifier, sequence) {
  if (withModifier && params.length === 3 && params[0] === 27) {
    const name = codeKey(params[2]);
    return name === null ? null : modifiedKey(name, legacyBits(params[1]), sequence);
  }
  const name = TILDE_KEYS[params[0]];
  if (!name) return null;
  if (params.length === 1) return modifiedKey(name, bits, sequence);
  if (params.length === 2 && withModifier) return modifiedKey(name, legacyBits(params[1]), sequence);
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
