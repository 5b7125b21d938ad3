'use strict';
// InputDecoder on the bytes real terminals send: keys in their many forms,
// mouse reports in the three encodings, bracketed paste, focus, and what
// comes of bad input and of sequences that never end.
const test = require('node:test');
const assert = require('node:assert/strict');
const { InputDecoder } = require('celldelta/input');

const MODS = (mods) => ({ ctrl: mods.includes('ctrl'), alt: mods.includes('alt'), shift: mods.includes('shift') });
// mods: the modifier names held (`'ctrl shift'`), and `release` or `repeat`.
const key = (name, mods, sequence, text) => {
  const words = mods.split(' ');
  const event = {
    type: 'key', key: name, ...MODS(words), sequence,
    super: words.includes('super'), hyper: words.includes('hyper'), meta: words.includes('meta'),
    capsLock: words.includes('capsLock'), numLock: words.includes('numLock'),
    action: words.find((w) => w === 'release' || w === 'repeat') ?? 'press',
  };
  if (text !== undefined) event.text = text;
  return event;
};
const mouse = (action, button, x, y, mods = '') => ({ type: 'mouse', action, button, x, y, ...MODS(mods) });
const unknown = (sequence) => ({ type: 'unknown', sequence });
const paste = (text) => ({ type: 'paste', text });

const decodeAll = (input, options) => {
  const decoder = new InputDecoder(options);
  return [...decoder.decode(input), ...decoder.end()];
};
const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'latin1') : Buffer.from(p))));

// [input, events]: what xterm and the other common terminals send.
const SEQUENCES = [
  // text and control bytes
  ['a', [key('a', '', 'a')]],
  ['A', [key('A', '', 'A')]],
  ['é漢🎉', [key('é', '', 'é'), key('漢', '', '漢'), key('🎉', '', '🎉')]],
  ['\r', [key('enter', '', '\r')]],
  ['\n', [key('enter', '', '\n')]],
  ['\t', [key('tab', '', '\t')]],
  ['\x7f', [key('backspace', '', '\x7f')]],
  ['\x08', [key('backspace', 'ctrl', '\x08')]],
  ['\x03', [key('c', 'ctrl', '\x03')]],
  ['\x01\x1a', [key('a', 'ctrl', '\x01'), key('z', 'ctrl', '\x1a')]],
  ['\x00', [key(' ', 'ctrl', '\x00')]],
  ['\x1c\x1d\x1f', [key('\\', 'ctrl', '\x1c'), key(']', 'ctrl', '\x1d'), key('_', 'ctrl', '\x1f')]],
  // ESC before a key: alt
  ['\x1bx', [key('x', 'alt', '\x1bx')]],
  ['\x1bé', [key('é', 'alt', '\x1bé')]],
  ['\x1b\x03', [key('c', 'ctrl alt', '\x1b\x03')]],
  ['\x1b\r', [key('enter', 'alt', '\x1b\r')]],
  ['\x1b\x7f', [key('backspace', 'alt', '\x1b\x7f')]],
  ['\x1b\x1b[A', [key('up', 'alt', '\x1b\x1b[A')]],
  // cursor keys, normal and application mode, with the modifier parameter
  ['\x1b[A\x1b[B\x1b[C\x1b[D', [key('up', '', '\x1b[A'), key('down', '', '\x1b[B'), key('right', '', '\x1b[C'), key('left', '', '\x1b[D')]],
  ['\x1bOA\x1bOD', [key('up', '', '\x1bOA'), key('left', '', '\x1bOD')]],
  ['\x1b[1;2A', [key('up', 'shift', '\x1b[1;2A')]],
  ['\x1b[1;3B', [key('down', 'alt', '\x1b[1;3B')]],
  ['\x1b[1;5C', [key('right', 'ctrl', '\x1b[1;5C')]],
  ['\x1b[1;8D', [key('left', 'ctrl alt shift', '\x1b[1;8D')]],
  ['\x1b[1;9A', [key('up', 'meta', '\x1b[1;9A')]], // 8 is meta in xterm's forms
  // Home and End in all their forms
  ['\x1b[H\x1b[F', [key('home', '', '\x1b[H'), key('end', '', '\x1b[F')]],
  ['\x1bOH\x1bOF', [key('home', '', '\x1bOH'), key('end', '', '\x1bOF')]],
  ['\x1b[1~\x1b[4~\x1b[7~\x1b[8~', [key('home', '', '\x1b[1~'), key('end', '', '\x1b[4~'), key('home', '', '\x1b[7~'), key('end', '', '\x1b[8~')]],
  ['\x1b[1;5H', [key('home', 'ctrl', '\x1b[1;5H')]],
  // editing keys
  ['\x1b[2~\x1b[3~', [key('insert', '', '\x1b[2~'), key('delete', '', '\x1b[3~')]],
  ['\x1b[5~\x1b[6~', [key('pageup', '', '\x1b[5~'), key('pagedown', '', '\x1b[6~')]],
  ['\x1b[3;2~', [key('delete', 'shift', '\x1b[3;2~')]],
  ['\x1b[5;5~', [key('pageup', 'ctrl', '\x1b[5;5~')]],
  // function keys: SS3, xterm's modified CSI form, the VT220 numbers, the Linux console
  ['\x1bOP\x1bOQ\x1bOR\x1bOS', [key('f1', '', '\x1bOP'), key('f2', '', '\x1bOQ'), key('f3', '', '\x1bOR'), key('f4', '', '\x1bOS')]],
  ['\x1b[1;2P\x1b[1;5S', [key('f1', 'shift', '\x1b[1;2P'), key('f4', 'ctrl', '\x1b[1;5S')]],
  ['\x1bO2P', [key('f1', 'shift', '\x1bO2P')]],
  ['\x1b[11~\x1b[14~', [key('f1', '', '\x1b[11~'), key('f4', '', '\x1b[14~')]],
  ['\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~', ['f5', 'f6', 'f10', 'f11', 'f12'].map((name, i) => key(name, '', ['\x1b[15~', '\x1b[17~', '\x1b[21~', '\x1b[23~', '\x1b[24~'][i]))],
  ['\x1b[15;2~\x1b[24;7~', [key('f5', 'shift', '\x1b[15;2~'), key('f12', 'ctrl alt', '\x1b[24;7~')]],
  ['\x1b[[A\x1b[[E', [key('f1', '', '\x1b[[A'), key('f5', '', '\x1b[[E')]],
  // shift+Tab, keypad enter
  ['\x1b[Z', [key('tab', 'shift', '\x1b[Z')]],
  ['\x1bOM', [key('enter', '', '\x1bOM')]],
  // rxvt: shifted arrows, control arrows, modified editing keys
  ['\x1b[a\x1bOb', [key('up', 'shift', '\x1b[a'), key('down', 'ctrl', '\x1bOb')]],
  ['\x1b[3$\x1b[3^\x1b[5@', [key('delete', 'shift', '\x1b[3$'), key('delete', 'ctrl', '\x1b[3^'), key('pageup', 'ctrl shift', '\x1b[5@')]],
  // keys the terminal reports by code point ("modify other keys")
  ['\x1b[27;5;13~', [key('enter', 'ctrl', '\x1b[27;5;13~')]],
  ['\x1b[13;5u\x1b[97;3u', [key('enter', 'ctrl', '\x1b[13;5u'), key('a', 'alt', '\x1b[97;3u')]],
  // SGR mouse: press, release of the same button, drag, motion, wheels, modifiers, any size
  ['\x1b[<0;1;1M\x1b[<0;1;1m', [mouse('press', 'left', 0, 0), mouse('release', 'left', 0, 0)]],
  ['\x1b[<1;10;20M\x1b[<2;3;4m', [mouse('press', 'middle', 9, 19), mouse('release', 'right', 2, 3)]],
  ['\x1b[<32;5;6M\x1b[<34;5;6M', [mouse('drag', 'left', 4, 5), mouse('drag', 'right', 4, 5)]],
  ['\x1b[<35;300;100M', [mouse('move', 'none', 299, 99)]],
  ['\x1b[<64;2;3M\x1b[<65;2;3M\x1b[<66;2;3M\x1b[<67;2;3M', ['up', 'down', 'left', 'right'].map((b) => mouse('wheel', b, 1, 2))],
  ['\x1b[<4;1;1M\x1b[<8;1;1M\x1b[<16;1;1M\x1b[<28;1;1M', ['shift', 'alt', 'ctrl', 'ctrl alt shift'].map((m) => mouse('press', 'left', 0, 0, m))],
  ['\x1b[<0;70000;123456M', [mouse('press', 'left', 69999, 123455)]],
  // urxvt mouse: the X10 button code, decimal coordinates; release names no button
  ['\x1b[32;10;20M\x1b[35;10;20M', [mouse('press', 'left', 9, 19), mouse('release', 'none', 9, 19)]],
  ['\x1b[67;1;2M\x1b[64;1;2M\x1b[96;1;2M', [mouse('move', 'none', 0, 1), mouse('drag', 'left', 0, 1), mouse('wheel', 'up', 0, 1)]],
  // X10 mouse: three raw bytes, each 32 more than its value (past 95: bytes that are not UTF-8)
  [bytes('\x1b[M', [32, 33, 33]), [mouse('press', 'left', 0, 0)]],
  [bytes('\x1b[M', [35, 33 + 200, 33 + 150]), [mouse('release', 'none', 200, 150)]],
  [bytes('\x1b[M', [97, 40, 50]), [mouse('wheel', 'down', 7, 17)]],
  [bytes('\x1b[M', [32 + 16 + 32, 34, 34]), [mouse('drag', 'left', 1, 1, 'ctrl')]],
  // focus
  ['\x1b[I\x1b[O', [{ type: 'focus', focused: true }, { type: 'focus', focused: false }]],
  // bracketed paste: nothing inside is a key
  ['\x1b[200~hello\x1b[201~', [paste('hello')]],
  ['\x1b[200~q\x03\x1b[A\x1b\x1b[20\r\n\x1b[201~x', [paste('q\x03\x1b[A\x1b\x1b[20\r\n'), key('x', '', 'x')]],
  ['\x1b[200~\x1b[201~', [paste('')]],
  [bytes('\x1b[200~', [0xc3, 0x28, 0xff], '\x1b[201~'), [paste('\ufffd(\ufffd')]],
  // well-formed, but not known here
  ['\x1b[>0;276;0c', [unknown('\x1b[>0;276;0c')]], // a secondary device attributes reply
  ['\x1b[25~\x1b[E\x1bOz', [unknown('\x1b[25~'), unknown('\x1b[E'), unknown('\x1bOz')]],
  ['\x1b[201~', [unknown('\x1b[201~')]],
  ['\x1b[1;0A\x1b[2;5A\x1b[1:5A', [unknown('\x1b[1;0A'), unknown('\x1b[2;5A'), unknown('\x1b[1:5A')]],
  ['\x1b[<128;1;1M\x1b[<0;0;1M\x1b[<0;1M', [unknown('\x1b[<128;1;1M'), unknown('\x1b[<0;0;1M'), unknown('\x1b[<0;1M')]],
  [bytes('\x1b[M', [32, 32, 33]), [unknown('\x1b[M  !')]], // column 0 (xterm's "out of range")
  ['\x1b[55296u', [unknown('\x1b[55296u')]], // a surrogate code point
];

test('byte sequences from real terminals decode to these events', () => {
  for (const [input, expected] of SEQUENCES) {
    assert.deepEqual(decodeAll(input), expected, JSON.stringify(input.toString('latin1')));
  }
});

test('events carry exactly their fields, in order', () => {
  const events = decodeAll('\x1b[1;5A\x1b[<0;1;1M\x1b[200~p\x1b[201~\x1b[I\x1b[9z');
  assert.deepEqual(events.map((e) => Object.keys(e).join()), [
    'type,key,ctrl,alt,shift,sequence,super,hyper,meta,capsLock,numLock,action',
    'type,action,button,x,y,ctrl,alt,shift',
    'type,text',
    'type,focused',
    'type,sequence',
  ]);
});

test('invalid UTF-8 becomes U+FFFD, and the byte that ended it is decoded again', () => {
  const cases = [
    [[0xff], ['\ufffd']],
    [[0xc3, 0x28], ['\ufffd', '(']],
    [[0xe2, 0x82, 0x78], ['\ufffd', 'x']],
    [[0xed, 0xa0, 0x80], ['\ufffd', '\ufffd', '\ufffd']], // an encoded surrogate
    [[0xc0, 0xaf], ['\ufffd', '\ufffd']], // over-long
    [[0xf4, 0x90, 0x80, 0x80], ['\ufffd', '\ufffd', '\ufffd', '\ufffd']], // above U+10FFFF
    [[0xe2, 0x82, 0x1b, 0x5b, 0x41], ['\ufffd', 'up']],
  ];
  for (const [input, keys] of cases) {
    assert.deepEqual(decodeAll(Buffer.from(input)).map((e) => e.key), keys, Buffer.from(input).toString('hex'));
  }
});

test('a sequence broken off by a byte that cannot belong to it is unknown, and that byte is decoded', () => {
  const cases = [
    ['\x1b[1;5\x03', [unknown('\x1b[1;5'), key('c', 'ctrl', '\x03')]],
    ['\x1b[1;5\x1b[A', [unknown('\x1b[1;5'), key('up', '', '\x1b[A')]],
    ['\x1b[<0;1é', [unknown('\x1b[<0;1'), key('é', '', 'é')]],
    ['\x1b[ 1A', [unknown('\x1b[ '), key('1', '', '1'), key('A', '', 'A')]], // a parameter after an intermediate byte
    ['\x1bO1\r', [unknown('\x1bO1'), key('enter', '', '\r')]],
    ['\x1b[\x03', [key('[', 'alt', '\x1b['), key('c', 'ctrl', '\x03')]],
    ['\x1bO\t', [key('O', 'alt', '\x1bO'), key('tab', '', '\t')]],
    ['\x1b[[\x03', [unknown('\x1b[['), key('c', 'ctrl', '\x03')]],
    ['\x1b\x1b[<0;1;1M', [key('escape', '', '\x1b'), mouse('press', 'left', 0, 0)]],
  ];
  for (const [input, expected] of cases) assert.deepEqual(decodeAll(input), expected, JSON.stringify(input));
});

test('a sequence without a final byte is given up on at 256 bytes, and the rest of it up to its final byte is dropped', () => {
  for (const introducer of ['[', 'O']) {
    const decoder = new InputDecoder();
    const start = `\x1b${introducer}${'1'.repeat(254)}`;
    assert.deepEqual(decoder.decode(start), [], 'up to 256 bytes are held');
    // The rest ends at its final byte, or before any byte that cannot be in it.
    assert.deepEqual(decoder.decode('2;3A'), [unknown(start)]);
    assert.deepEqual(decoder.decode('x'), [key('x', '', 'x')]);
    assert.deepEqual(decodeAll(`${start}22\x03x`), [unknown(start), key('c', 'ctrl', '\x03'), key('x', '', 'x')]);
  }
  // However long the stream of parameter bytes, nothing more than that is held, and none of it is a key.
  const endless = new InputDecoder();
  const events = [];
  for (let i = 0; i < 1000; i++) events.push(...endless.decode(i === 0 ? '\x1b[' : '1;'.repeat(5)));
  assert.equal(events.length, 1);
  assert.equal(events[0].sequence.length, 256);
  assert.deepEqual(endless.decode('~y'), [key('y', '', 'y')]);
});

test('a paste over maxPasteBytes comes in pieces of at most that many bytes, never split inside a character', () => {
  assert.deepEqual(decodeAll('\x1b[200~abcdefghij\x1b[201~', { maxPasteBytes: 4 }), [paste('abcd'), paste('efgh'), paste('ij')]);
  assert.deepEqual(decodeAll('\x1b[200~abcé漢\x1b[201~', { maxPasteBytes: 4 }), [paste('abc'), paste('é'), paste('漢')]);
  // The same with the characters split between chunks.
  const split = new InputDecoder({ maxPasteBytes: 4 });
  const chunks = ['\x1b[200~abc', [0xc3], [0xa9, 0xe6], [0xbc], [0xa2, 0x61], '\x1b[201~'];
  assert.deepEqual(chunks.flatMap((c) => split.decode(typeof c === 'string' ? c : Buffer.from(c))), [paste('abc'), paste('é'), paste('漢a')]);
  // A paste that never ends: every piece is out as soon as it is full.
  const decoder = new InputDecoder({ maxPasteBytes: 4096 });
  const pieces = [...decoder.decode('\x1b[200~')];
  for (let i = 0; i < 100; i++) pieces.push(...decoder.decode('x'.repeat(1000)));
  assert.equal(pieces.length, 24);
  assert.ok(pieces.every((e) => e.type === 'paste' && e.text.length === 4096));
  assert.deepEqual(decoder.end(), [paste('x'.repeat(100_000 - 24 * 4096))]);
  for (const wrong of [3, 4.5, '8', null]) assert.throws(() => new InputDecoder({ maxPasteBytes: wrong }), RangeError);
});

test('no paste piece holds more than maxPasteBytes bytes of UTF-8, invalid bytes (each a U+FFFD) included', () => {
  const pastes = [
    [0xff, 0xfe, 0x80, 0x80, 0x61, 0xff, 0xc3], // invalid bytes, and a character left unfinished at the end
    [0x61, 0x62, 0x63, 0xe6, 0xbc], // three bytes, then an unfinished character: U+FFFD must not make it 6
    [0xe0, 0x80, 0x80, 0xf0, 0x9f, 0x8e, 0x89, 0xed, 0xa0, 0x80, 0xc3, 0xa9],
  ];
  for (const maxPasteBytes of [4, 5, 7, 16]) {
    for (const text of pastes) {
      const input = bytes('\x1b[200~', text, '\x1b[201~');
      const whole = decodeAll(input).map((e) => e.text).join('');
      // Whole, and a byte a read.
      const oneByOne = new InputDecoder({ maxPasteBytes });
      for (const [label, events] of [
        ['whole', decodeAll(input, { maxPasteBytes })],
        ['a byte a read', [...[...input].flatMap((b) => oneByOne.decode(Buffer.from([b]))), ...oneByOne.end()]],
      ]) {
        const at = `${label}, ${Buffer.from(text).toString('hex')}, maxPasteBytes ${maxPasteBytes}`;
        assert.ok(events.every((e) => e.type === 'paste' && Buffer.byteLength(e.text) <= maxPasteBytes), at);
        assert.equal(events.map((e) => e.text).join(''), whole, at);
      }
    }
  }
});

test('flush() resolves what a held escape prefix means on its own; an unfinished character or paste waits', () => {
  const held = [
    ['\x1b', [key('escape', '', '\x1b')]],
    ['\x1b\x1b', [key('escape', 'alt', '\x1b\x1b')]],
    ['\x1b[', [key('[', 'alt', '\x1b[')]],
    ['\x1bO', [key('O', 'alt', '\x1bO')]],
    ['\x1b]', [key(']', 'alt', '\x1b]')]],
    ['\x1bP', [key('P', 'alt', '\x1bP')]],
  ];
  for (const [input, expected] of held) {
    const decoder = new InputDecoder();
    assert.deepEqual(decoder.decode(input), []);
    assert.equal(decoder.pending, true);
    assert.deepEqual(decoder.flush(), expected, JSON.stringify(input.toString()));
    assert.equal(decoder.pending, false);
    assert.deepEqual(decoder.decode('A'), [key('A', '', 'A')], 'nothing is left over');
  }

  // A character that has begun, with or without an ESC before it (Alt), and
  // a sequence or string that has begun wait for the rest however long it
  // takes: no key sends part of one.
  const decoder = new InputDecoder();
  const waiting = [
    ['\x1b[1;5', 'A', [key('up', 'ctrl', '\x1b[1;5A')]],
    ['\x1b[<0;12', ';6M', [mouse('press', 'left', 11, 5)]],
    ['\x1b[M !', '!', [mouse('press', 'left', 0, 0)]],
    ['\x1b[?2026;', '2$y', [{ type: 'mode', mode: 2026, value: 2, private: true }]],
    [[0xe6, 0xbc], [0xa2], [key('漢', '', '漢')]],
    [[0x1b, 0xc3], [0xa9], [key('é', 'alt', '\x1bé')]],
    [[0x1b, 0xe6], [0xbc, 0xa2], [key('漢', 'alt', '\x1b漢')]],
    ['\x1b]11;rgb:00', '00/0000/0000\x07', [{ type: 'color', slot: 'background', rgb: [0, 0, 0] }]],
    ['\x1b]11;rgb:0000/0000/0000\x1b', '\\', [{ type: 'color', slot: 'background', rgb: [0, 0, 0] }]],
  ];
  for (const [first, rest, expected] of waiting) {
    assert.deepEqual(decoder.decode(Buffer.from(first)), []);
    assert.equal(decoder.pending, false, JSON.stringify(first));
    assert.deepEqual(decoder.flush(), []);
    assert.deepEqual(decoder.decode(Buffer.from(rest)), expected);
  }

  assert.deepEqual(decoder.decode('\x1b[200~abc\x1b[20'), []);
  assert.equal(decoder.pending, false);
  assert.deepEqual(decoder.flush(), []);
  assert.deepEqual(decoder.decode('1~'), [paste('abc')]);
});

test('end() gives out everything held, an unfinished paste and character included', () => {
  const decoder = new InputDecoder();
  decoder.decode('\x1b[200~abc\x1b[20');
  assert.deepEqual(decoder.end(), [paste('abc\x1b[20')]);
  decoder.decode(Buffer.from([0x61, 0xe6, 0xbc]));
  assert.deepEqual(decoder.end(), [key('\ufffd', '', '\ufffd')]);
  assert.deepEqual(decoder.end(), []);
  assert.deepEqual(decoder.decode('\x1b[A'), [key('up', '', '\x1b[A')], 'the decoder starts afresh');
});

test('decode takes Buffers, Uint8Array views and strings alike, and refuses anything else', () => {
  const whole = Buffer.from('..\x1b[1;5Aé..');
  const view = new Uint8Array(whole.buffer, whole.byteOffset + 2, whole.length - 4);
  const expected = [key('up', 'ctrl', '\x1b[1;5A'), key('é', '', 'é')];
  assert.deepEqual(new InputDecoder().decode(view), expected);
  assert.deepEqual(new InputDecoder().decode('\x1b[1;5Aé'), expected);
  for (const wrong of [undefined, null, 42, [27, 91, 65], new Uint16Array(2)]) {
    assert.throws(() => new InputDecoder().decode(wrong), TypeError);
  }
});
