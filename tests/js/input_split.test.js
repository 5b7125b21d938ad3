'use strict';
// However the terminal's bytes are cut into reads, the decoder gives the
// same events: a sequence or character split between chunks is finished by
// the next one, and a paste's end mark is found across the cut.
const test = require('node:test');
const assert = require('node:assert/strict');
const { InputDecoder } = require('celldelta/input');

// Text with multi-byte UTF-8, keys with modifiers, SGR, urxvt and X10 mouse
// reports, a paste with escape bytes (and the start of an end mark) in it,
// the terminal's replies to queries (strings ended by BEL and by ST), and
// the kitty keyboard protocol's keys.
const STREAM = Buffer.concat([
  Buffer.from('hé漢🎉\x1b[1;5A\x1b[3;2~\x1bOP\x1b[Z\x1bx\x03\r'),
  Buffer.from('\x1b[<0;12;6M\x1b[<35;300;100M\x1b[<0;12;6m\x1b[32;10;20M'),
  Buffer.from([0x1b, 0x5b, 0x4d, 0x20, 0x21 + 200, 0x21 + 5]),
  Buffer.from('\x1b[200~pasted \x1b[A é\x1b[20 q\x1b\x1b[201~'),
  Buffer.from('\x1b[I\x1b[?1;2c\x1b\x1b[Bend'),
  Buffer.from('\x1b[?2026;2$y\x1b[1004;0$y\x1b[24;80R\x1b[?5u\x1bP>|term 1.0\x1b\\\x1b]11;rgb:1a1a/2b2b/3c3c\x07'),
  Buffer.from('\x1b]52;c;cXVpdCE=\x1b\\\x1b_Gi=1;OK\x1b\\'),
  Buffer.from('\x1b[13;2u\x1b[97;5:3u\x1b[97:65;2;65u\x1b[1;3:2A\x1b[3;1:3~\x1b[57441;2u\x1b[27;2;13~'),
]);

// The whole stream as one chunk: each event in short.
const EXPECTED = [
  'key h', 'key é', 'key 漢', 'key 🎉', 'key ctrl+up', 'key shift+delete', 'key f1', 'key shift+tab', 'key alt+x', 'key ctrl+c', 'key enter',
  'mouse press left 11,5', 'mouse move none 299,99', 'mouse release left 11,5', 'mouse press left 9,19', 'mouse press left 200,5',
  'paste "pasted \\u001b[A é\\u001b[20 q\\u001b"',
  'focus true', 'deviceAttributes 1,2', 'key alt+down', 'key e', 'key n', 'key d',
  'mode 2026=2 private', 'mode 1004=0', 'cursor 24,80', 'keyboardFlags 5', 'version "term 1.0"', 'color background 26,43,60',
  'unknown "\\u001b]52;c;cXVpdCE=\\u001b\\\\"', 'unknown "\\u001b_Gi=1;OK\\u001b\\\\"',
  'key shift+enter', 'key ctrl+a release', 'key shift+a "A"', 'key alt+up repeat', 'key delete release', 'key shift+leftshift', 'key shift+enter',
];

function describe(event) {
  const mods = (e) => ['ctrl', 'alt', 'shift', 'super', 'meta'].filter((m) => e[m]).map((m) => `${m}+`).join('');
  switch (event.type) {
    case 'key': {
      const action = event.action === 'press' ? '' : ` ${event.action}`;
      const text = event.text === undefined ? '' : ` ${JSON.stringify(event.text)}`;
      return `key ${mods(event)}${event.key}${action}${text}`;
    }
    case 'mouse': return `mouse ${mods(event)}${event.action} ${event.button} ${event.x},${event.y}`;
    case 'paste': return `paste ${JSON.stringify(event.text)}`;
    case 'focus': return `focus ${event.focused}`;
    case 'mode': return `mode ${event.mode}=${event.value}${event.private ? ' private' : ''}`;
    case 'cursor': return `cursor ${event.row},${event.column}`;
    case 'keyboardFlags': return `keyboardFlags ${event.flags}`;
    case 'deviceAttributes': return `deviceAttributes ${event.params}`;
    case 'version': return `version ${JSON.stringify(event.text)}`;
    case 'color': return `color ${event.slot} ${event.rgb}`;
    default: return `unknown ${JSON.stringify(event.sequence)}`;
  }
}

// Each chunk goes through the same scratch buffer, as a reader that reuses
// its buffer would pass them: the decoder must keep no view of a chunk.
function decodeChunks(chunks) {
  const decoder = new InputDecoder();
  const scratch = Buffer.alloc(STREAM.length);
  const events = chunks.flatMap((chunk) => {
    chunk.copy(scratch);
    const got = decoder.decode(scratch.subarray(0, chunk.length));
    scratch.fill(0x78);
    return got;
  });
  return [...events, ...decoder.end()];
}

// Small deterministic generator, so that a failing cut can be run again.
function random(seed) {
  let a = seed >>> 0;
  return (n) => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * n);
  };
}

const whole = decodeChunks([STREAM]);

test('the mixed stream decodes to the expected events in one chunk', () => {
  assert.deepEqual(whole.map(describe), EXPECTED);
});

test('every cut into two chunks gives the same events as the whole stream', () => {
  for (let cut = 1; cut < STREAM.length; cut++) {
    const events = decodeChunks([STREAM.subarray(0, cut), STREAM.subarray(cut)]);
    assert.deepEqual(events, whole, `cut at byte ${cut}`);
  }
});

test('random cuts into many chunks, down to single bytes, give the same events', () => {
  for (let seed = 1; seed <= 200; seed++) {
    const next = random(seed);
    const chunks = [];
    for (let at = 0; at < STREAM.length;) {
      const size = 1 + next(seed % 2 ? 4 : 16);
      chunks.push(STREAM.subarray(at, at + size));
      at += size;
    }
    assert.deepEqual(decodeChunks(chunks), whole, `seed ${seed}`);
  }
});
