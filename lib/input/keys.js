'use strict';
// Key events and their modifiers, for every encoding: the legacy forms
// (xterm's modifier parameter, where 8 is meta), xterm's "modify other keys"
// and the kitty keyboard protocol (`CSI code ; mods : event ; text u` and
// `CSI 1 ; mods : event X`), whose modifier bits are its own.

// Modifier bits as the protocol has them; the legacy parameter is mapped onto them.
const SHIFT = 1;
const ALT = 2;
const CTRL = 4;
const SUPER = 8;
const HYPER = 16;
const META = 32;
const CAPS_LOCK = 64;
const NUM_LOCK = 128;

const ACTIONS = [undefined, 'press', 'repeat', 'release'];
const DEFAULT = -1; // an empty parameter

// Every key event has the same fields in the same order (one hidden class
// for V8); `text` is added only when the terminal reported it.
const key = (name, ctrl, alt, shift, sequence) => ({
  type: 'key', key: name, ctrl, alt, shift, sequence,
  super: false, hyper: false, meta: false, capsLock: false, numLock: false, action: 'press',
});

function keyWithBits(name, bits, sequence, action = 'press', text = undefined) {
  const event = {
    type: 'key',
    key: name,
    ctrl: (bits & CTRL) !== 0,
    alt: (bits & ALT) !== 0,
    shift: (bits & SHIFT) !== 0,
    sequence,
    super: (bits & SUPER) !== 0,
    hyper: (bits & HYPER) !== 0,
    meta: (bits & META) !== 0,
    capsLock: (bits & CAPS_LOCK) !== 0,
    numLock: (bits & NUM_LOCK) !== 0,
    action,
  };
  if (text !== undefined) event.text = text;
  return event;
}

// The legacy modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
// Only the protocol sends values past 16, and then with its own bits.
// -1 when invalid.
function legacyBits(param) {
  if (param === DEFAULT) return 0;
  if (!Number.isSafeInteger(param) || param < 1) return -1;
  const value = param - 1;
  if (value >= 16) return value & 255;
  return (value & 7) | ((value & 8) !== 0 ? META : 0);
}

// The protocol's modifier field: 1 + its bits, at most 8 of them.
function protocolBits(param) {
  if (param === DEFAULT) return 0;
  if (!Number.isSafeInteger(param) || param < 1 || param > 256) return -1;
  return param - 1;
}

// The protocol's functional keys, by code point from 57344: the first
// fourteen are the early codes of keys that now have legacy ones.
const FUNCTIONAL_FIRST = 57344;
const FUNCTIONAL_KEYS = [
  'escape', 'enter', 'tab', 'backspace', 'insert', 'delete', 'left', 'right', 'up', 'down',
  'pageup', 'pagedown', 'home', 'end',
  'capslock', 'scrolllock', 'numlock', 'printscreen', 'pause', 'menu',
  ...Array(12).fill(null), // 57364-57375 are not assigned
  ...Array.from({ length: 23 }, (_, k) => `f${13 + k}`),
  ...Array.from({ length: 10 }, (_, k) => `kp${k}`),
  'kpdecimal', 'kpdivide', 'kpmultiply', 'kpsubtract', 'kpadd', 'kpenter', 'kpequal', 'kpseparator',
  'kpleft', 'kpright', 'kpup', 'kpdown', 'kppageup', 'kppagedown', 'kphome', 'kpend', 'kpinsert', 'kpdelete', 'kpbegin',
  'mediaplay', 'mediapause', 'mediaplaypause', 'mediareverse', 'mediastop', 'mediafastforward', 'mediarewind',
  'mediatracknext', 'mediatrackprevious', 'mediarecord', 'lowervolume', 'raisevolume', 'mutevolume',
  'leftshift', 'leftcontrol', 'leftalt', 'leftsuper', 'lefthyper', 'leftmeta',
  'rightshift', 'rightcontrol', 'rightalt', 'rightsuper', 'righthyper', 'rightmeta',
  'isolevel3shift', 'isolevel5shift',
];
const FUNCTIONAL_LAST = FUNCTIONAL_FIRST + FUNCTIONAL_KEYS.length - 1;

// The key of a code point, as "modify other keys" and the protocol send it;
// null for what names no key.
function codeKey(code) {
  if (code === 13) return 'enter';
  if (code === 9) return 'tab';
  if (code === 127 || code === 8) return 'backspace';
  if (code === 27) return 'escape';
  if (code >= FUNCTIONAL_FIRST && code <= FUNCTIONAL_LAST) return FUNCTIONAL_KEYS[code - FUNCTIONAL_FIRST];
  if (code < 0x20 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return null;
  return String.fromCodePoint(code);
}

// The protocol's associated text, code points separated by ":". Control
// characters are left out: the text is for inserting, never for steering.
function textOf(codes) {
  let text = '';
  for (const code of codes) {
    const printable = code >= 0x20 && code <= 0x10ffff && !(code >= 0x7f && code <= 0x9f) && !(code >= 0xd800 && code <= 0xdfff);
    if (printable) text += String.fromCodePoint(code);
  }
  return text === '' ? undefined : text;
}

// The parameters of a CSI sequence with sub-parameters: fields separated by
// ";", each a list of numbers separated by ":", an empty one as DEFAULT.
// null for any other byte.
function readFields(bytes, from, to) {
  const fields = [];
  let field = [];
  let value = DEFAULT;
  for (let i = from; i < to; i++) {
    const b = bytes[i];
    if (b >= 0x30 && b <= 0x39) value = (value === DEFAULT ? 0 : value * 10) + (b - 0x30);
    else if (b === 0x3a) {
      field.push(value);
      value = DEFAULT;
    } else if (b === 0x3b) {
      field.push(value);
      fields.push(field);
      field = [];
      value = DEFAULT;
    } else return null;
  }
  field.push(value);
  fields.push(field);
  return fields;
}

// `mods:event` of the protocol: [bits, action], or null when invalid.
function modifiersAndAction(field, bitsOf) {
  if (field === undefined) return [0, 'press'];
  if (field.length > 2) return null;
  const bits = bitsOf(field[0]);
  const action = field.length === 2 && field[1] !== DEFAULT ? ACTIONS[field[1]] : 'press';
  return bits < 0 || action === undefined ? null : [bits, action];
}

// `CSI code[:shifted[:base]] [; mods[:event] [; text]] u`. `key` is the
// key's own code (the unshifted character, `'a'` with `shift`); the typed
// text comes in `text` when the terminal reports it.
function protocolKey(fields, sequence) {
  if (fields === null || fields.length > 3 || fields[0].length > 3) return null;
  const name = codeKey(fields[0][0]);
  const modifiers = modifiersAndAction(fields[1], protocolBits);
  if (name === null || modifiers === null) return null;
  const text = fields.length === 3 ? textOf(fields[2]) : undefined;
  return keyWithBits(name, modifiers[0], sequence, modifiers[1], text);
}

// `CSI 1 ; mods : event X` and `CSI n ; mods : event ~`: a key of the
// legacy forms with the protocol's event type, so with its bits too.
// `fields` are read already; the caller named the key from the first.
function protocolLegacyKey(fields, name, sequence) {
  if (fields.length !== 2 || fields[0].length !== 1) return null;
  const modifiers = modifiersAndAction(fields[1], protocolBits);
  return modifiers === null ? null : keyWithBits(name, modifiers[0], sequence, modifiers[1]);
}

module.exports = { key, keyWithBits, legacyBits, codeKey, readFields, protocolKey, protocolLegacyKey, DEFAULT, SHIFT };
