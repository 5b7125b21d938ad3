'use strict';
// Keys in the forms that tell apart what legacy input cannot: the kitty
// keyboard protocol (`CSI code ; mods : event ; text u`, and its event types
// on the legacy letter and tilde forms) and xterm's "modify other keys"
// (`CSI 27 ; mods ; code ~`), each however it is cut into two reads.
const test = require('node:test');
const assert = require('node:assert/strict');
const { InputDecoder } = require('celldelta/input');

const FLAGS = ['ctrl', 'alt', 'shift', 'super', 'hyper', 'meta', 'capsLock', 'numLock'];

// A key in short: its name, the modifiers held, the action if not a press, the text if any.
function describe(event) {
  if (event.type !== 'key') return `${event.type} ${JSON.stringify(event.sequence)}`;
  const parts = [event.key, ...FLAGS.filter((f) => event[f])];
  if (event.action !== 'press') parts.push(event.action);
  if ('text' in event) parts.push(JSON.stringify(event.text));
  return parts.join(' ');
}

function decodeChunks(chunks) {
  const decoder = new InputDecoder();
  return [...chunks.flatMap((c) => decoder.decode(c)), ...decoder.end()];
}

// [input, the keys in short]
const KEYS = [
  // Shift+Enter in every encoding that carries it
  ['\x1b[13;2u\x1b[27;2;13~\x1b[13;2:1u', ['enter shift', 'enter shift', 'enter shift']],
  // what legacy input cannot tell apart: Ctrl+I and Tab, Ctrl+Shift+letters, Escape
  ['\x1b[105;5u\x1b[9u\x1b[97;6u\x1b[27u', ['i ctrl', 'tab', 'a ctrl shift', 'escape']],
  // event types: press, repeat, release, on the u form and on the legacy forms
  ['\x1b[97;1:1u\x1b[97;1:2u\x1b[97;1:3u', ['a', 'a repeat', 'a release']],
  ['\x1b[1;1:3A\x1b[1;5:2D\x1b[3;1:3~\x1b[5;3:1~\x1b[1;2:3P\x1b[13;1:3~', ['up release', 'left ctrl repeat', 'delete release', 'pageup alt', 'f1 shift release', 'f3 release']],
  // the protocol's own modifier bits: super 8, hyper 16, meta 32, the locks 64 and 128
  ['\x1b[97;9u\x1b[97;17u\x1b[97;33u\x1b[97;65u\x1b[97;129u\x1b[97;256u', [
    'a super', 'a hyper', 'a meta', 'a capsLock', 'a numLock', 'a ctrl alt shift super hyper meta capsLock numLock']],
  ['\x1b[1;9:1A\x1b[1;65A', ['up super', 'up capsLock']],
  // xterm's legacy forms and "modify other keys": 8 is meta
  ['\x1b[1;9A\x1b[3;10~\x1b[27;13;97~', ['up meta', 'delete shift meta', 'a ctrl meta']],
  // alternate keys and associated text: `key` is the key's own, `text` what it typed
  ['\x1b[97:65;2;65u\x1b[97::97;1;97u\x1b[1089::99;5u\x1b[101;1;233u', ['a shift "A"', 'a "a"', 'с ctrl', 'e "é"']],
  ['\x1b[97;1;27:7:65u\x1b[97;1;7u', ['a "A"', 'a']], // control characters are no text
  // functional keys of the private-use range, named; the same by "modify other keys"
  ['\x1b[57399u\x1b[57414;2u\x1b[57427u\x1b[57376u\x1b[57398u', ['kp0', 'kpenter shift', 'kpbegin', 'f13', 'f35']],
  ['\x1b[57358u\x1b[57363u\x1b[57428u\x1b[57440u', ['capslock', 'menu', 'mediaplay', 'mutevolume']],
  ['\x1b[57441;2u\x1b[57441;1:3u\x1b[57448;5u\x1b[57453u\x1b[57454u', ['leftshift shift', 'leftshift release', 'rightcontrol ctrl', 'isolevel3shift', 'isolevel5shift']],
  ['\x1b[27;5;57399~\x1b[27;2;57441~', ['kp0 ctrl', 'leftshift shift']],
  // what names no key, or a field out of range: unknown
  ['\x1b[57364u\x1b[97;257u\x1b[97;1:4u\x1b[55296u\x1b[97;1:1:1u\x1b[2;1:3A\x1b[99;1:3~', [
    'unknown "\\u001b[57364u"', 'unknown "\\u001b[97;257u"', 'unknown "\\u001b[97;1:4u"', 'unknown "\\u001b[55296u"',
    'unknown "\\u001b[97;1:1:1u"', 'unknown "\\u001b[2;1:3A"', 'unknown "\\u001b[99;1:3~"']],
];

test('protocol and "modify other keys" forms decode to these keys, however they are cut into two reads', () => {
  for (const [input, expected] of KEYS) {
    const bytes = Buffer.from(input);
    const whole = decodeChunks([bytes]);
    assert.deepEqual(whole.map(describe), expected, JSON.stringify(input));
    for (let cut = 1; cut < bytes.length; cut++) {
      assert.deepEqual(decodeChunks([bytes.subarray(0, cut), bytes.subarray(cut)]), whole, `${JSON.stringify(input)} cut at ${cut}`);
    }
  }
});

test('every key event has the new fields, false and press for the legacy forms, and text only when reported', () => {
  const [legacy, released, typed] = decodeChunks(['\x1b[1;5A', '\x1b[97;1:3u', '\x1b[97;2;65u']);
  assert.deepEqual(legacy, {
    type: 'key', key: 'up', ctrl: true, alt: false, shift: false, sequence: '\x1b[1;5A',
    super: false, hyper: false, meta: false, capsLock: false, numLock: false, action: 'press',
  });
  assert.equal('text' in released, false);
  assert.equal(released.action, 'release');
  assert.equal(typed.text, 'A');
});
