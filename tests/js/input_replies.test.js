'use strict';
// The terminal's replies to queries, and strings (OSC, DCS, APC, PM, SOS)
// in general: each is one event however it is cut into reads, and nothing
// inside a string ever comes out as keys, however long or malformed.
const test = require('node:test');
const assert = require('node:assert/strict');
const { InputDecoder } = require('celldelta/input');

const unknown = (sequence) => ({ type: 'unknown', sequence });
const mode = (m, value, isPrivate = true) => ({ type: 'mode', mode: m, value, private: isPrivate });
const color = (slot, rgb) => ({ type: 'color', slot, rgb });
const keyNames = (events) => events.map((e) => (e.type === 'key' ? `${e.alt ? 'alt+' : ''}${e.ctrl ? 'ctrl+' : ''}${e.key}` : e.type));

function decodeChunks(chunks, setUp = () => {}) {
  const decoder = new InputDecoder();
  setUp(decoder);
  return [...chunks.flatMap((c) => decoder.decode(c)), ...decoder.end()];
}

// Every cut of `input` into two reads gives what the whole gives.
function assertSplitsAgree(input, expected, setUp) {
  const bytes = Buffer.from(input, 'latin1');
  assert.deepEqual(decodeChunks([bytes], setUp), expected, JSON.stringify(input));
  for (let cut = 1; cut < bytes.length; cut++) {
    assert.deepEqual(decodeChunks([bytes.subarray(0, cut), bytes.subarray(cut)], setUp), expected, `${JSON.stringify(input)} cut at ${cut}`);
  }
}

// [input (Latin-1: one byte a character), events]
const REPLIES = [
  // DECRPM, private and ANSI modes, each value
  ['\x1b[?2026;1$y', [mode(2026, 1)]],
  ['\x1b[?2004;2$y\x1b[?1004;0$y\x1b[?25;4$y', [mode(2004, 2), mode(1004, 0), mode(25, 4)]],
  ['\x1b[4;3$y', [mode(4, 3, false)]],
  // cursor position reports (the colliding form below)
  ['\x1b[24;80R\x1b[1;1R\x1b[1;17R\x1b[300;2R', [[24, 80], [1, 1], [1, 17], [300, 2]].map(([row, column]) => ({ type: 'cursor', row, column }))],
  // kitty keyboard flags, primary device attributes
  ['\x1b[?0u\x1b[?31u', [{ type: 'keyboardFlags', flags: 0 }, { type: 'keyboardFlags', flags: 31 }]],
  ['\x1b[?62;22;52c\x1b[?6c', [{ type: 'deviceAttributes', params: [62, 22, 52] }, { type: 'deviceAttributes', params: [6] }]],
  // XTVERSION, ended by ST, UTF-8 text
  ['\x1bP>|xterm(390)\x1b\\', [{ type: 'version', text: 'xterm(390)' }]],
  ['\x1bP>|t\xc3\xa9rm 0.9\x1b\\', [{ type: 'version', text: 'térm 0.9' }]],
  // colours: 1 to 4 hex digits a channel, scaled to 0-255; rgba with its alpha left out
  ['\x1b]11;rgb:0000/8080/ffff\x1b\\', [color('background', [0, 128, 255])]],
  ['\x1b]10;rgb:f/8/0\x07', [color('foreground', [255, 136, 0])]],
  ['\x1b]12;rgb:ff/80/00\x07', [color('cursor', [255, 128, 0])]],
  ['\x1b]11;rgb:fff/800/000\x07', [color('background', [255, 128, 0])]],
  ['\x1b]11;rgb:1/22/333\x07', [color('background', [17, 34, 51])]],
  ['\x1b]11;rgba:0000/ffff/0000/8000\x1b\\', [color('background', [0, 255, 0])]],
  // replies that are not these: unknown, each one event
  ['\x1b]11;rgb:12345/0/0\x07\x1b]11;#ffffff\x07\x1b]4;1;rgb:ff/00/00\x07', [
    unknown('\x1b]11;rgb:12345/0/0\x07'), unknown('\x1b]11;#ffffff\x07'), unknown('\x1b]4;1;rgb:ff/00/00\x07')]],
  ['\x1bP1$r0m\x1b\\\x1b_Gi=31;OK\x1b\\\x1b^private\x1b\\\x1bXsos\x1b\\', [
    unknown('\x1bP1$r0m\x1b\\'), unknown('\x1b_Gi=31;OK\x1b\\'), unknown('\x1b^private\x1b\\'), unknown('\x1bXsos\x1b\\')]],
  // Only OSC ends at BEL: in the other strings it is theirs, and what follows it too.
  ['\x1bP>|ver\x07q\x1b\\\x1b_G\x07q\x1b\\\x1b^p\x07q\x1b\\\x1bXs\x07q\x1b\\', [
    unknown('\x1bP>|ver\x07q\x1b\\'), unknown('\x1b_G\x07q\x1b\\'), unknown('\x1b^p\x07q\x1b\\'), unknown('\x1bXs\x07q\x1b\\')]],
  ['\x1bP>|evil\x1b[2J\x1b\\', [unknown('\x1bP>|evil'), unknown('\x1b[2J'), { type: 'key', key: '\\', ctrl: false, alt: true, shift: false, sequence: '\x1b\\', super: false, hyper: false, meta: false, capsLock: false, numLock: false, action: 'press' }]],
  ['\x1bP>|tab\there\x1b\\', [unknown('\x1bP>|tab\there\x1b\\')]], // a control character in a version is not taken
];

test('each reply decodes to its event, however it is cut into two reads', () => {
  for (const [input, expected] of REPLIES) assertSplitsAgree(input, expected);
});

test('CSI 1;m R is F3 with modifiers unless a cursor report is expected, and then once per report asked for', () => {
  const f3 = (events) => events.map((e) => (e.type === 'key' ? `f3 ctrl=${e.ctrl} shift=${e.shift} alt=${e.alt}` : `cursor ${e.row},${e.column}`));
  assert.deepEqual(f3(decodeChunks(['\x1b[1;5R\x1b[1;2R\x1b[R'])), ['f3 ctrl=true shift=false alt=false', 'f3 ctrl=false shift=true alt=false', 'f3 ctrl=false shift=false alt=false']);
  // Expected: the next report is one even in the colliding form; the one after is a key again.
  assertSplitsAgree('\x1b[1;5R\x1b[1;5R', [{ type: 'cursor', row: 1, column: 5 }, ...new InputDecoder().decode('\x1b[1;5R')], (d) => d.expectCursorReport());
  // Two asked for: both are reports. A report in a form that cannot be a key uses up the expectation too.
  assert.deepEqual(f3(decodeChunks(['\x1b[1;3R\x1b[1;16R\x1b[1;3R'], (d) => { d.expectCursorReport(); d.expectCursorReport(); })),
    ['cursor 1,3', 'cursor 1,16', 'f3 ctrl=false shift=false alt=true']);
  assert.deepEqual(f3(decodeChunks(['\x1b[7;30R\x1b[1;2R'], (d) => d.expectCursorReport())), ['cursor 7,30', 'f3 ctrl=false shift=true alt=false']);
});

test('what a clipboard, colour or title reply carries never becomes keys', () => {
  // An OSC 52 reply of a clipboard holding "q", Ctrl-C and an Enter, and an
  // OSC 11 reply: one event each, in every cut.
  const clipboard = `\x1b]52;c;${Buffer.from('q\x03\r:q!\r').toString('base64')}\x07`;
  assertSplitsAgree(clipboard, [unknown(clipboard)]);
  assertSplitsAgree('\x1b]11;rgb:2323/2626/2727\x1b\\x', [color('background', [35, 38, 39]), ...new InputDecoder().decode('x')]);
  // A title with raw bytes, controls and escapes in it (ESC ends a string, as terminals take it).
  const title = '\x1b]2;q\x03\r\xff\x80\x1b[A';
  assert.deepEqual(keyNames(decodeChunks([Buffer.from(title, 'latin1')])), ['unknown', 'up']);
  // CAN and SUB cancel a string, and the string is still not keys.
  assert.deepEqual(decodeChunks(['\x1b]52;c;cQ==\x18q', '\x1bPqq\x1az']).map((e) => e.sequence ?? e.key), ['\x1b]52;c;cQ==\x18', 'q', '\x1bPqq\x1a', 'z']);
});

test('a string over the length limit is one unknown event and the rest of it is dropped up to its end', () => {
  const body = 'q'.repeat(5000);
  // Each way a string ends: BEL, ST, CAN, SUB, and an ESC that starts what follows.
  const ends = [['\x07', ['x']], ['\x1b\\', ['x']], ['\x18', ['x']], ['\x1a', ['x']], ['\x1b[A', ['up', 'x']]];
  for (const [end, after] of ends) {
    const events = decodeChunks([`\x1b]52;c;${body}${end}x`]);
    assert.deepEqual(keyNames(events), ['unknown', ...after], JSON.stringify(end));
    assert.equal(events[0].sequence.length, 256);
  }
  // The others go on past a BEL.
  for (const introducer of 'P_^X') {
    assert.deepEqual(keyNames(decodeChunks([`\x1b${introducer}${body}\x07q\x1b\\x`])), ['unknown', 'x'], introducer);
  }
  // Delivered a byte at a time: nothing of it is a key either, and the decoder holds nothing of it.
  const decoder = new InputDecoder();
  const events = [...decoder.decode('\x1b]52;c;')];
  for (let i = 0; i < 2000; i++) events.push(...decoder.decode('q'));
  events.push(...decoder.decode('\x1b'), ...decoder.decode('\\'), ...decoder.decode('z'));
  assert.deepEqual(keyNames(events), ['unknown', 'z']);
  // The ESC of an ST split off at the end of a read waits; alone after the quiet time it is Escape.
  const held = new InputDecoder();
  assert.deepEqual(keyNames(held.decode(`\x1bP${body}\x1b`)), ['unknown']);
  assert.equal(held.pending, true);
  assert.deepEqual(keyNames(held.flush()), ['escape']);
  assert.deepEqual(keyNames(held.decode('w')), ['w']);
});

test('ESC ] and ESC P alone stay Alt+] and Alt+P; with more after them they are strings', () => {
  for (const [introducer, name] of [[']', ']'], ['P', 'P'], ['_', '_'], ['^', '^'], ['X', 'X']]) {
    const decoder = new InputDecoder();
    assert.deepEqual(decoder.decode(`\x1b${introducer}`), []);
    assert.deepEqual(keyNames(decoder.flush()), [`alt+${name}`]);
    assert.deepEqual(keyNames(decodeChunks([`\x1b${introducer}`])), [`alt+${name}`], 'at the end of the input');
    assert.deepEqual(keyNames(decodeChunks([`\x1b${introducer}\x1b[B`])), [`alt+${name}`, 'down'], 'an ESC next');
    assert.deepEqual(keyNames(decodeChunks([`\x1b${introducer}ab\x1b\\x`])), ['unknown', 'x']);
  }
  // A string that has begun waits for its end over any quiet time, and is never keys.
  const decoder = new InputDecoder();
  assert.deepEqual(decoder.decode('\x1b]11;rgb:ffff/'), []);
  assert.equal(decoder.pending, false);
  assert.deepEqual(decoder.flush(), []);
  assert.deepEqual(decoder.decode('ffff/ffff\x07'), [color('background', [255, 255, 255])]);
});

test('a reply cut by the escape timeout is still one event, never keys; single keys typed after a timeout stay keys', () => {
  const cases = [
    // [held when the timeout came, the reads after it, what comes out]
    ['\x1b', ['[?2026;2$y'], ['escape', 'mode']],
    ['\x1b', ['[?20', '26;2$y'], ['escape', 'mode']],
    ['\x1b[', ['?1u'], ['alt+[', 'keyboardFlags']],
    ['\x1b]', ['11;rgb:0/0/0\x1b\\x'], ['alt+]', 'color', 'x']],
    ['\x1b', ['P>|xterm(390)\x1b\\'], ['escape', 'version']],
    ['\x1b', [']52;c;cQ', '==\x07'], ['escape', 'unknown']],
    ['\x1b', ['[<0;1;1M'], ['escape', 'mouse']],
    ['\x1b', ['[>0;276;0c'], ['escape', 'unknown']],
    ['\x1b', ['[I'], ['escape', 'focus']],
    ['\x1b', ['[200~q\x1b[201~'], ['escape', 'paste']],
    // What a key sends, and a byte a read: keys as before.
    ['\x1b', ['[A'], ['escape', '[', 'A']],
    ['\x1b[', ['ab'], ['alt+[', 'a', 'b']],
    ['\x1b[', ['I'], ['alt+[', 'I']],
    ['\x1b', ['[', '1'], ['escape', '[', '1']],
    ['\x1b[', ['A'], ['alt+[', 'A']],
    ['\x1b]', ['1'], ['alt+]', '1']],
    ['\x1b', ['x'], ['escape', 'x']],
  ];
  for (const [held, reads, expected] of cases) {
    const decoder = new InputDecoder();
    assert.deepEqual(decoder.decode(held), []);
    const events = [...decoder.flush(), ...reads.flatMap((read) => decoder.decode(read))];
    assert.deepEqual(keyNames(events), expected, JSON.stringify([held, ...reads]));
  }
});

test('a reply cut anywhere by the escape timeout gives its events, with only the keys that the timeout made', () => {
  for (const [input, expected] of REPLIES.filter(([, events]) => events.every((event) => event.type !== 'key'))) {
    const bytes = Buffer.from(input, 'latin1');
    for (let cut = 1; cut < bytes.length; cut++) {
      const decoder = new InputDecoder();
      const before = decoder.decode(bytes.subarray(0, cut));
      const flushed = decoder.flush();
      const events = [...before, ...decoder.decode(bytes.subarray(cut)), ...decoder.end()];
      assert.ok(flushed.every((event) => event.type === 'key'), JSON.stringify(flushed));
      assert.deepEqual(events, expected, `${JSON.stringify(input)} cut at ${cut}`);
    }
  }
});
