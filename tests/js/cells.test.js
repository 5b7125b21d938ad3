'use strict';
// celldelta/cells: text into cells as the renderer draws them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Attr, CellBuffer, DEFAULT_COLOR, WIDE_CONTINUATION, charWidth, style, textWidth } = require('../../lib/cells/index.js');

const CONT = WIDE_CONTINUATION;
const DEFAULT = 0xffff;

// A row as text, '_' for a continuation cell.
function rowText(buffer, y) {
  let text = '';
  for (let x = 0; x < buffer.width; x++) text += buffer.charAt(x, y) || '_';
  return text;
}

function rowWords(buffer, y) {
  return Array.from(buffer.cells.subarray(2 * y * buffer.width, 2 * (y + 1) * buffer.width)).filter((_, i) => i % 2 === 0);
}

test('a new buffer is spaces in the default style, sized as asked', () => {
  const buffer = new CellBuffer(3, 2);
  assert.equal(buffer.width, 3);
  assert.equal(buffer.height, 2);
  assert.ok(buffer.cells instanceof Uint32Array);
  assert.deepEqual(Array.from(buffer.cells), Array(6).fill([0x20, DEFAULT]).flat());
  assert.equal(new CellBuffer(0, 5).cells.length, 0);
  for (const [w, h, error] of [[-1, 1, RangeError], [65536, 1, RangeError], [1.5, 1, TypeError], ['2', 1, TypeError], [1, undefined, TypeError]]) {
    assert.throws(() => new CellBuffer(w, h), error, `${w} x ${h}`);
  }
});

test('put turns text into one character per grapheme, at the columns the renderer counts', () => {
  const cases = [
    // [text, row as text, column returned]
    ['hello', 'hello     ', 5],
    ['中文ab', '中_文_ab    ', 6],
    ['\u17d8x', '\u17d8__x      ', 4],
    ['e\u0301te\u0301', 'été       ', 3], // NFC
    ['\u1100\u1161\u11a8', '각_        ', 2], // conjoining jamo compose
    ['\u2764\ufe0f!', '\u2764!        ', 2], // variation selector dropped
    ['\u{1f44d}\u{1f3fd}.', '\u{1f44d}_.       ', 3], // skin tone: the first code point
    ['\u{1f468}\u200d\u{1f469}\u200d\u{1f467}|', '\u{1f468}_|       ', 3], // ZWJ sequence
    ['\u{1f1e9}\u{1f1ea}|', '\u{1f1e9}|        ', 2], // flag: the first indicator, one column
    ['\u0915\u094d\u0937\u093f|', '\u0915|        ', 2], // a conjunct is one grapheme
    ['a\u200bb\u00adc', 'abc       ', 3], // zero-width code points dropped
    ['\u0301x', 'x         ', 1], // a mark with nothing to join
    ['a\tb\x1b[2Jc', 'a b [2Jc  ', 8], // controls become spaces
    ['\r\n|\r|\x85\x9b\x7f', ' | |      ', 7], // CR LF is one grapheme; C1 and DEL too are controls
    ['\ud800z\udfff', '\ufffdz\ufffd       ', 3], // lone surrogates
    ['', '          ', 0],
  ];
  for (const [text, expected, end] of cases) {
    const buffer = new CellBuffer(10, 1);
    assert.equal(buffer.put(0, 0, text), end, JSON.stringify(text));
    assert.equal(rowText(buffer, 0), expected, JSON.stringify(text));
    assert.equal(textWidth(text), end, `textWidth ${JSON.stringify(text)}`);
  }
});

test('long runs of ASCII end where a mark may join their last character', () => {
  const long = 'abcdefghijklmnopqrstuvwxyz0123456789';
  const cases = [
    // [width, text, row]
    [40, `${long}e\u0301!`, `${long}é!  `],
    [37, `${long}e\u0301!`, `${long}é`],
    [36, `${long.slice(0, 35)}e\u0301`, `${long.slice(0, 35)}é`],
    [40, `${long}\t${long}`, `${long} abc`],
    [40, `${long.slice(0, 30)}中${long}`, `${long.slice(0, 30)}中_abcdefgh`],
  ];
  for (const [width, text, expected] of cases) {
    const buffer = new CellBuffer(width, 1);
    buffer.put(0, 0, text);
    assert.equal(rowText(buffer, 0), expected, JSON.stringify(text));
  }
});

test('put clips at the grid edges, skipping columns outside it', () => {
  const cases = [
    // [x, y, text, column returned, row 0]
    [3, 0, 'abcdef', 5, '   ab'],
    [4, 0, '中', 5, '     '],
    [3, 0, 'x\u17d8', 5, '   x '],
    [-2, 0, 'abcd', 2, 'cd   '],
    [-1, 0, '中a', 2, ' a   '],
    [-1, 0, '\u17d8a', 3, '  a  '],
    [-5, 0, 'ab', -3, '     '],
    [7, 0, 'ab', 7, '     '],
    [0, 3, 'abcdef', 5, '     '],
    [-1, -1, '中ab', 3, '     '],
  ];
  for (const [x, y, text, end, expected] of cases) {
    const buffer = new CellBuffer(5, 2);
    assert.equal(buffer.put(x, y, text), end, `${x},${y} ${JSON.stringify(text)}`);
    assert.equal(rowText(buffer, 0), expected, `${x},${y} ${JSON.stringify(text)}`);
    assert.equal(rowText(buffer, 1), '     ');
  }
});

test('writing over part of a wide character blanks the rest of it', () => {
  const cases = [
    // [row before, x, text, row after]
    ['中文ab', 1, 'x', ' x文_ab    '],
    ['中文ab', 2, 'x', '中_x ab    '],
    ['中文ab', 1, 'xy', ' xy ab    '],
    ['a\u17d8b', 3, 'x', 'a  xb     '],
    ['a\u17d8b', 1, 'x', 'ax  b     '],
    ['中文', 1, '字', ' 字_       '],
  ];
  for (const [before, x, text, after] of cases) {
    const buffer = new CellBuffer(10, 1);
    buffer.put(0, 0, before);
    buffer.put(x, 0, text);
    assert.equal(rowText(buffer, 0), after, `${JSON.stringify(text)} at ${x} over ${before}`);
  }
});

test('every style word reaches the cells unchanged, whatever its bits', () => {
  // Bits 20-30 all set would make the doubles of a fast copy NaNs.
  const text = 'the quick brown fox jumps over the lazy dog';
  for (const st of [0, 0xffff, 0x7ff0ffff, 0xfff00000, 0xffffffff, 0x80000000, 0x12345678]) {
    const buffer = new CellBuffer(50, 2);
    buffer.put(0, 0, text, st);
    buffer.fill(0, 1, 50, 1, 'x', st);
    assert.deepEqual(rowWords(buffer, 0).slice(0, text.length), [...text].map((ch) => ch.codePointAt(0)));
    for (let x = 0; x < 50; x++) {
      assert.equal(buffer.styleAt(x, 1), st, `fill, style 0x${st.toString(16)}`);
      if (x < text.length) assert.equal(buffer.styleAt(x, 0), st, `put, style 0x${st.toString(16)}`);
    }
    buffer.clear(st);
    assert.deepEqual(Array.from(buffer.cells), Array(100).fill([0x20, st]).flat(), `clear, style 0x${st.toString(16)}`);
  }
});

test('put writes the style given, or the default style', () => {
  const buffer = new CellBuffer(4, 1);
  const red = style({ fg: 196 });
  buffer.put(0, 0, '中x', red);
  buffer.put(3, 0, 'y');
  assert.deepEqual([0, 1, 2, 3].map((x) => buffer.styleAt(x, 0)), [red, red, red, DEFAULT]);
  for (const bad of ['1', -1, 2 ** 32, 1.5, null]) assert.throws(() => buffer.put(0, 0, 'a', bad), TypeError);
  assert.throws(() => buffer.put(0, 0, 42), TypeError);
  assert.throws(() => buffer.put(0.5, 0, 'a'), TypeError);
  assert.throws(() => buffer.put(0, '0', 'a'), TypeError);
});

test('fill covers a rectangle clipped to the grid, keeping wide characters whole', () => {
  const buffer = new CellBuffer(6, 3);
  buffer.put(0, 0, '中文字');
  buffer.put(0, 1, '中文字');
  const blue = style({ bg: 4 });
  buffer.fill(1, 0, 3, 5, '字', blue);
  assert.deepEqual([0, 1, 2].map((y) => rowText(buffer, y)), [' 字_ 字_', ' 字_ 字_', ' 字_   ']);
  assert.equal(buffer.styleAt(3, 2), blue);
  assert.equal(buffer.styleAt(4, 2), DEFAULT);
  buffer.fill(-2, 2, 4, 1, '#');
  assert.equal(rowText(buffer, 2), '##    ');
  buffer.fill(-(2 ** 40) - 1, 2, 2 ** 41, 1, '字');
  assert.equal(rowText(buffer, 2), ' 字_字_ ');
  buffer.fill(0, 0, 6, 3);
  assert.deepEqual([0, 1, 2].map((y) => rowText(buffer, y)), ['      ', '      ', '      ']);
  buffer.fill(2, 0, 0, 3, 'x');
  buffer.fill(2, 0, 1, -1, 'x');
  buffer.fill(0, 0, 6, 1, '\t');
  assert.equal(rowText(buffer, 0), '      ');
  for (const char of ['', 'ab', '\u0301']) assert.throws(() => buffer.fill(0, 0, 1, 1, char), RangeError, JSON.stringify(char));
});

test('clear and resize', () => {
  const buffer = new CellBuffer(4, 2);
  buffer.put(0, 0, 'ab中');
  buffer.put(0, 1, 'cdef');
  const st = style({ fg: 2 });
  buffer.resize(3, 3);
  assert.equal(buffer.cells.length, 18);
  assert.deepEqual([0, 1, 2].map((y) => rowText(buffer, y)), ['ab ', 'cde', '   ']);
  buffer.resize(5, 1);
  assert.deepEqual([rowText(buffer, 0), buffer.height], ['ab   ', 1]);
  buffer.put(0, 0, 'x\u17d8');
  buffer.resize(3, 1);
  assert.equal(rowText(buffer, 0), 'x  ');
  buffer.clear(st);
  assert.deepEqual(Array.from(buffer.cells), [0x20, st, 0x20, st, 0x20, st]);
  buffer.resize(0, 0);
  assert.equal(buffer.cells.length, 0);
  assert.throws(() => buffer.resize(70000, 1), RangeError);
});

test('charAt and styleAt read one cell', () => {
  const buffer = new CellBuffer(3, 1);
  buffer.put(0, 0, '中x', style({ bold: true }));
  assert.deepEqual([0, 1, 2].map((x) => buffer.charAt(x, 0)), ['中', '', 'x']);
  buffer.cells[4] = 0xd800;
  assert.equal(buffer.charAt(2, 0), ' ');
  assert.equal(buffer.styleAt(1, 0), DEFAULT_COLOR | (DEFAULT_COLOR << 8) | Attr.bold);
  for (const [x, y] of [[-1, 0], [3, 0], [0, 1], [0, -1]]) {
    assert.equal(buffer.charAt(x, y), undefined);
    assert.equal(buffer.styleAt(x, y), undefined);
  }
});

test('style packs colours and attributes into a style word', () => {
  assert.equal(style(), 0xffff);
  assert.equal(style({ fg: 1, bg: 2 }), 0x0201);
  assert.equal(style({ fg: 0, bold: true, underline: true, crossedOut: false }), 0x0009ff00);
  const all = style({ bold: true, faint: true, italic: true, underline: true, blink: true, inverse: true, hidden: true, crossedOut: true });
  assert.equal(all, 0x00ffffff);
  assert.deepEqual(Object.values(Attr), [16, 17, 18, 19, 20, 21, 22, 23].map((bit) => 1 << bit));
  assert.equal(DEFAULT_COLOR, 255);
  assert.equal(WIDE_CONTINUATION, 0x110000);
  assert.throws(() => style({ fg: 256 }), RangeError);
  assert.throws(() => style({ bg: -1 }), RangeError);
  assert.equal(style({ fg: undefined, bold: false, italic: undefined }), 0xffff);
  assert.throws(() => style({ underlined: true }), TypeError);
  assert.throws(() => style('bold'), TypeError);
});

test('charWidth gives the renderer\'s column counts', () => {
  const cases = [
    [0x41, 1], [0x07, 1], [0xa1, 1], [0xad, 0], [0x301, 0], [0x1100, 2], [0x1160, 0], [0x3000, 2],
    [0x4e00, 2], [0xff01, 2], [0xff61, 1], [0xe000, 1], [0x2764, 1], [0x231a, 2], [0x1f600, 2],
    [0x1f1e6, 1], [0xfe0f, 0], [0x200b, 0], [0x17d8, 3], [0x323b0, 2], [0xe0100, 0], [0x10ffff, 1],
  ];
  for (const [cp, columns] of cases) assert.equal(charWidth(cp), columns, `U+${cp.toString(16)}`);
  assert.throws(() => charWidth(0x110000), RangeError);
  assert.throws(() => charWidth(-1), RangeError);
  assert.throws(() => charWidth('a'), TypeError);
  assert.throws(() => textWidth(7), TypeError);
});

// The definition put follows, the slow way: every grapheme that
// Intl.Segmenter finds in the NFC text, as its first code point that is not
// zero-width.
function definedGlyphs(text) {
  const glyphs = [];
  for (const { segment } of new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text.normalize('NFC'))) {
    const cp = [...segment].map((ch) => ch.codePointAt(0)).find((c) => (c >= 0xd800 && c <= 0xdfff) || charWidth(c) !== 0);
    if (cp === undefined) continue;
    if (cp >= 0xd800 && cp <= 0xdfff) glyphs.push([0xfffd, 1]);
    else if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) glyphs.push([0x20, 1]);
    else glyphs.push([cp, charWidth(cp)]);
  }
  return glyphs;
}

function putGlyphs(text) {
  const width = textWidth(text);
  const buffer = new CellBuffer(Math.max(width, 1), 1);
  assert.equal(buffer.put(0, 0, text), width);
  const words = rowWords(buffer, 0).slice(0, width);
  const glyphs = [];
  for (const cp of words) {
    if (cp === CONT) glyphs.at(-1)[1] += 1;
    else glyphs.push([cp, 1]);
  }
  return glyphs;
}

test('put agrees with segmenting the NFC text on random mixes of hard cases', () => {
  // Code points whose graphemes and normal forms differ from one code point
  // one character: marks that compose or reorder, joiners, regional
  // indicators, jamo, prepended and spacing marks, linkers, controls.
  const pool = [
    'a', 'e', 'Z', ' ', '\u00e9', '\u0301', '\u0323', '\u0302', '\u0308', '\u0344', '\u200d', '\u200c',
    '\ufe0f', '\u{1f3fb}', '\u{1f468}', '\u{1f469}', '\u2764', '\u{1f1e9}', '\u{1f1ea}', '\u1100', '\u1161',
    '\u11a8', '\uac00', '\uac01', '\u0600', '\u0661', '\u0915', '\u094d', '\u0937', '\u093f', '\u093e',
    '\u09c7', '\u09be', '\r', '\n', '\t', '\x1b', '\x85', '\u200b', '\u00ad', '\uf900', '\u212b', '\u4e2d',
    '\u17d8', '\u0e33', '\ud83d', '\ude00', '\u0f73', '\u0f71', '\u0f72',
  ];
  let seed = 12345;
  const random = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  for (let round = 0; round < 3000; round++) {
    let text = '';
    for (let k = random(12); k >= 0; k--) text += pool[random(pool.length)];
    assert.deepEqual(putGlyphs(text), definedGlyphs(text), JSON.stringify(text));
  }
});

test('the ES module and the package name give the same objects', async () => {
  const esm = await import('../../lib/cells/index.mjs');
  const cjs = require('../../lib/cells/index.js');
  assert.deepEqual(Object.keys(esm).sort(), Object.keys(cjs).sort());
  for (const name of Object.keys(cjs)) assert.equal(esm[name], cjs[name], name);
  assert.equal(require('celldelta/cells'), cjs);
  assert.equal((await import('celldelta/cells')).CellBuffer, cjs.CellBuffer);
});

test('a buffer drawn by the renderer shows on a terminal exactly as the buffer holds it', async () => {
  const { Renderer } = require('./lib/native.js');
  const { emulator, write } = require('./lib/screen.js');
  const buffer = new CellBuffer(24, 4);
  buffer.put(0, 0, 'Gru\u0308ße, cafe\u0301 — naïve', style({ fg: 2 }));
  buffer.put(0, 1, '日本語テキスト 한국어!');
  buffer.put(-1, 2, '中tab\there\x1b[31m\u200b\u0301x\r\ny');
  buffer.put(20, 3, 'ΑΒ中文');
  buffer.put(22, 1, '字');
  const term = emulator({ cols: 24, rows: 4 });
  await write(term, new Renderer(24, 4).renderDiff(buffer.cells));
  const shown = [];
  const cell = term.buffer.active.getNullCell();
  for (let y = 0; y < 4; y++) {
    const line = term.buffer.active.getLine(y);
    let text = '';
    for (let x = 0; x < 24; x++) text += line.getCell(x, cell).getWidth() === 0 ? '_' : cell.getChars();
    shown.push(text);
  }
  assert.deepEqual(shown, [0, 1, 2, 3].map((y) => rowText(buffer, y)));
  assert.deepEqual(shown, [
    'Grüße, café — naïve     ',
    '日_本_語_テ_キ_ス_ト_ 한_국_어_!字_',
    ' tab here [31mx y       ',
    '                    ΑΒ中_',
  ]);
  term.dispose();
});
