'use strict';
// celldelta/cells in the rgb layout: style objects and colours into words,
// colour depths, clusters and their widths, and the buffer's cells.
const test = require('node:test');
const assert = require('node:assert/strict');
const {
  Attr, CellBuffer, WIDE_CONTINUATION, colorDepth, paletteColor, parseColor, rgbColor, style, textWidth,
} = require('../../lib/cells/index.js');

const CONT = WIDE_CONTINUATION;
const P = 0x01000000;
const RGB = 0x02000000;
const UNDERLINE = (kind) => Attr.underline | (kind << 24);

// The cells of row y as [code point, style, fg, bg] per cell.
function rowCells(buffer, y) {
  const row = [];
  for (let x = 0; x < buffer.width; x++) row.push(Array.from(buffer.cells.subarray(4 * (y * buffer.width + x), 4 * (y * buffer.width + x + 1))));
  return row;
}

// A row as text, '_' for a continuation cell.
function rowText(buffer, y) {
  let text = '';
  for (let x = 0; x < buffer.width; x++) text += buffer.charAt(x, y) || '_';
  return text;
}

test('style objects resolve to a style word and two colour words', () => {
  const buffer = new CellBuffer(1, 1, { layout: 'rgb' });
  const cases = [
    [{}, 0, 0, 0],
    [{ fg: '#ff8000', bg: '#0F0' }, 0, RGB | 0xff8000, RGB | 0x00ff00],
    [{ fg: '#AbCdEf' }, 0, RGB | 0xabcdef, 0],
    [{ fg: 'red', bg: 'brightWhite' }, 0, P | 1, P | 15],
    [{ fg: 'gray', bg: 'grey' }, 0, P | 8, P | 8],
    [{ fg: 255, bg: 0 }, 0, P | 255, P | 0], // 255 is a palette entry here, not the default
    [{ fg: 'default', bg: 'default' }, 0, 0, 0],
    [{ bold: true, italic: true, crossedOut: true, faint: false }, Attr.bold | Attr.italic | Attr.crossedOut, 0, 0],
    [{ underline: true }, UNDERLINE(0), 0, 0],
    [{ underline: 'single' }, UNDERLINE(0), 0, 0],
    [{ underline: 'double' }, UNDERLINE(1), 0, 0],
    [{ underline: 'curly', fg: 'cyan' }, UNDERLINE(2), P | 6, 0],
    [{ underline: 'dotted' }, UNDERLINE(3), 0, 0],
    [{ underline: 'dashed', inverse: true }, UNDERLINE(4) | Attr.inverse, 0, 0],
    [{ underline: false, blink: true, hidden: true }, Attr.blink | Attr.hidden, 0, 0],
  ];
  for (const [options, st, fg, bg] of cases) {
    const words = buffer.style(options);
    assert.deepEqual({ ...words }, { style: st >>> 0, fg: fg >>> 0, bg: bg >>> 0 }, JSON.stringify(options));
    assert.ok(Object.isFrozen(words));
  }
});

test('a bad style or colour is a TypeError naming the option and the value', () => {
  const buffer = new CellBuffer(1, 1, { layout: 'rgb' });
  const cases = [
    [{ fg: '#12345' }, /fg .*"#12345"/],
    [{ bg: 'purple' }, /bg .*"purple"/],
    [{ fg: 256 }, /fg .*256/],
    [{ fg: 1.5 }, /fg .*1\.5/],
    [{ bg: null }, /bg .*null/],
    [{ underline: 'wavy' }, /underline .*"wavy"/],
    [{ bold: 1 }, /bold .*1/],
    [{ link: 42 }, /link .*42/],
    [{ color: 'red' }, /no option "color"/],
    [null, /style takes an object/],
  ];
  for (const [options, message] of cases) assert.throws(() => buffer.style(options), { name: 'TypeError', message }, JSON.stringify(options));
  assert.throws(() => buffer.put(0, 0, 'x', { fg: 'nope' }), { name: 'TypeError', message: /fg .*"nope"/ });
  // A link needs the renderer whose table the id is in.
  assert.throws(() => buffer.style({ link: 'https://example.com/' }), { name: 'TypeError', message: /renderer/ });
  assert.throws(() => buffer.hyperlink('https://example.com/'), { name: 'TypeError', message: /renderer/ });
  assert.throws(() => new CellBuffer(1, 1).hyperlink('https://example.com/'), { name: 'TypeError', message: /basic layout/ });
});

test('colour helpers make colour words', () => {
  assert.equal(rgbColor(0x12, 0x34, 0x56), RGB | 0x123456);
  assert.equal(rgbColor(255, 255, 255), (RGB | 0xffffff) >>> 0);
  assert.equal(paletteColor(0), P);
  assert.equal(paletteColor(255), P | 255);
  for (const [value, word] of [['#fff', RGB | 0xffffff], ['#000', RGB], ['magenta', P | 5], ['brightYellow', P | 11], [17, P | 17], ['default', 0]]) {
    assert.equal(parseColor(value), word >>> 0, String(value));
  }
  for (const args of [[256, 0, 0], [0, -1, 0], [0, 0, 0.5]]) assert.throws(() => rgbColor(...args), /must be/);
  assert.throws(() => paletteColor(300), RangeError);
  for (const value of ['', '#', 'Red', '#ggg', -1, {}, undefined]) assert.throws(() => parseColor(value), TypeError, String(value));
});

test('the basic layout takes colour names as indices and hex colours as the nearest 256-colour entry', () => {
  const cases = [
    // [fg, the index it becomes]
    ['red', 1], ['brightBlack', 8], ['grey', 8], ['white', 7], ['brightWhite', 15], [200, 200], [255, 255], ['default', 255],
    ['#000000', 16], ['#ffffff', 231], ['#5f87af', 67], ['#ff0000', 196],
    ['#808080', 244], // the grey 128 is nearer than the cube's 135
    ['#737373', 243], // 115: cube level 95 on the tie with 135, and still the grey 118 is nearer
    ['#730000', 52], // 115 goes to the lower level on a tie
    ['#0d0d0d', 232], // between the greys 8 and 18: the lower
    ['#000408', 16], // the cube's black and the grey 8 are as near: the cube
  ];
  for (const [fg, index] of cases) {
    assert.equal(style({ fg }), (0xff00 | index) >>> 0, String(fg));
    assert.equal(style({ bg: fg }), (0x00ff | (index << 8)) >>> 0, `bg ${fg}`);
  }
  assert.equal(style({ fg: 'red', bold: true }), 0x0001ff01);
  assert.throws(() => style({ fg: 256 }), RangeError);
  assert.throws(() => style({ fg: 'crimson' }), { name: 'TypeError', message: /fg .*"crimson"/ });
  const basic = new CellBuffer(2, 1);
  assert.deepEqual({ ...basic.style({ fg: 'red' }) }, { style: 0xff01, fg: P | 1, bg: 0 });
});

test('colorDepth follows FORCE_COLOR, then NO_COLOR, the stream and TERM=dumb, then COLORTERM and TERM', () => {
  const tty = { isTTY: true };
  const pipe = { isTTY: false };
  const cases = [
    [{}, undefined, '16'],
    [{ FORCE_COLOR: '0', COLORTERM: 'truecolor' }, tty, 'none'],
    [{ FORCE_COLOR: '' }, undefined, '16'],
    [{ FORCE_COLOR: '1' }, undefined, '16'],
    [{ FORCE_COLOR: 'true' }, undefined, '16'],
    [{ FORCE_COLOR: '2', NO_COLOR: '1' }, pipe, '256'],
    [{ FORCE_COLOR: '3', TERM: 'dumb' }, undefined, 'truecolor'],
    [{ NO_COLOR: '1', COLORTERM: 'truecolor' }, tty, 'none'],
    [{ NO_COLOR: '', TERM: 'xterm-256color' }, tty, '256'],
    [{ COLORTERM: 'truecolor' }, pipe, 'none'],
    [{ TERM: 'dumb', COLORTERM: 'truecolor' }, tty, 'none'],
    [{ COLORTERM: 'truecolor', TERM: 'xterm' }, tty, 'truecolor'],
    [{ COLORTERM: '24bit' }, undefined, 'truecolor'],
    [{ COLORTERM: 'yes', TERM: 'screen-256color' }, tty, '256'],
    [{ TERM: 'xterm' }, tty, '16'],
  ];
  for (const [env, stream, depth] of cases) assert.equal(colorDepth(env, stream, 'linux'), depth, `${JSON.stringify(env)} ${stream ? `isTTY ${stream.isTTY}` : ''}`);
  assert.equal(colorDepth(), colorDepth(process.env, undefined, process.platform));
});

test('colorDepth knows the Windows terminals, and a Windows console without them shows 16 colours', () => {
  const tty = { isTTY: true };
  const cases = [
    // env, platform, depth
    [{ WT_SESSION: '9b1d2c3e-0000-4a5b-8c6d-7e8f90a1b2c3' }, 'win32', 'truecolor'],
    [{ WT_SESSION: '9b1d2c3e-0000-4a5b-8c6d-7e8f90a1b2c3', TERM: 'xterm-256color' }, 'linux', 'truecolor'],  // WSL in Windows Terminal
    [{ ConEmuANSI: 'ON' }, 'win32', 'truecolor'],
    [{ ConEmuANSI: 'OFF' }, 'win32', '16'],
    [{}, 'win32', '16'],
    [{ TERM: 'xterm-256color' }, 'win32', '16'],
    [{ TERM: 'xterm-256color' }, 'linux', '256'],
    [{ COLORTERM: 'truecolor' }, 'win32', 'truecolor'],
    [{ WT_SESSION: '1', NO_COLOR: '1' }, 'win32', 'none'],
    [{ WT_SESSION: '1', FORCE_COLOR: '2' }, 'win32', '256'],
    [{ WT_SESSION: '' }, 'win32', '16'],
  ];
  for (const [env, platform, depth] of cases) assert.equal(colorDepth(env, tty, platform), depth, `${JSON.stringify(env)} on ${platform}`);
  assert.equal(colorDepth({ WT_SESSION: '1' }, { isTTY: false }, 'win32'), 'none');
  assert.throws(() => colorDepth({}, tty, 32), { name: 'TypeError', message: /platform/ });
});

test('textWidth in the rgb layout counts clusters as they are drawn', () => {
  const cases = [
    // [text, rgb columns, basic columns]
    ['\u{1f469}\u200d\u{1f4bb}\u{1f1ef}\u{1f1f5}x', 5, 4], // ZWJ emoji, flag
    ['\u2764\ufe0f', 2, 1], // emoji presentation
    ['1\ufe0f\u20e3', 2, 1], // keycap
    ['#\u20e3', 2, 1],
    ['\u2764\u200d\u{1f525}', 2, 1], // ZWJ sequence from a narrow pictograph
    ['\u{1f44d}\u{1f3fd}', 2, 2], // modifier: as its base
    ['q\u0301', 1, 1], // base and mark: as the base
    ['\u6f22\u0301', 2, 2],
    ['e\u0301', 1, 1], // one code point under NFC
    ['\u{1f1ef}\u{1f1f5}\u{1f1ef}', 3, 2], // a flag and a lone indicator
    ['\u0301\u0302', 0, 0], // marks with nothing to join
    ['ab\x1b[2J', 6, 6],
  ];
  for (const [text, rgb, basic] of cases) {
    assert.equal(textWidth(text, { layout: 'rgb' }), rgb, `rgb ${JSON.stringify(text)}`);
    assert.equal(textWidth(text), basic, JSON.stringify(text));
    assert.equal(textWidth(text, { layout: 'basic' }), basic, JSON.stringify(text));
  }
  assert.throws(() => textWidth('x', { layout: 'wide' }), TypeError);
  assert.throws(() => textWidth('x', 'rgb'), TypeError);
});

test('an rgb buffer keeps four words per cell: put, fill, clear and resize', () => {
  const buffer = new CellBuffer(6, 2, { layout: 'rgb' });
  assert.equal(buffer.layout, 'rgb');
  assert.equal(buffer.cells.length, 4 * 6 * 2);
  assert.deepEqual(rowCells(buffer, 1), Array(6).fill([0x20, 0, 0, 0]));
  const red = rgbColor(255, 0, 0);
  const st = Attr.bold | 7;
  assert.equal(buffer.put(1, 0, 'a中b', st, red, paletteColor(4)), 5);
  assert.deepEqual(rowCells(buffer, 0), [
    [0x20, 0, 0, 0],
    [0x61, st, red, P | 4],
    [0x4e2d, st, red, P | 4],
    [CONT, st, red, P | 4],
    [0x62, st, red, P | 4],
    [0x20, 0, 0, 0],
  ]);
  // A style object: its own colours, not the arguments after it.
  const object = { fg: '#010203', underline: 'curly' };
  buffer.put(0, 1, 'xy', object, red, red);
  buffer.put(2, 1, 'z', object);
  assert.deepEqual(rowCells(buffer, 1).slice(0, 3), Array(3).fill(0).map((_, x) => ['xyz'.codePointAt(x), UNDERLINE(2), RGB | 0x010203, 0]));
  // Writing over half of a wide character blanks the rest of it.
  buffer.put(3, 0, 'Z');
  assert.equal(rowText(buffer, 0), ' a Zb ');
  assert.deepEqual(rowCells(buffer, 0)[2], [0x20, st, red, P | 4]);
  // Clipped at both edges: the cut parts of wide characters become spaces.
  const clipped = new CellBuffer(5, 1, { layout: 'rgb' });
  assert.equal(clipped.put(-1, 0, '中文字', 0, red), 5);
  assert.equal(rowText(clipped, 0), ' 文_字_');
  assert.deepEqual(rowCells(clipped, 0).map((cell) => cell[2]), Array(5).fill(red));
  assert.equal(clipped.put(2, 0, 'ab中', 0), 5);
  assert.equal(rowText(clipped, 0), '  ab ');
  assert.equal(clipped.put(1, 3, '中文字'), 5); // off the grid: the column after, clipped
  // fill and clear take the same styles.
  buffer.fill(4, 0, 3, 2, '字', { bg: 'blue' });
  assert.equal(rowText(buffer, 0), ' a Z字_');
  assert.deepEqual(rowCells(buffer, 1).slice(4), [[0x5b57, 0, 0, P | 4], [CONT, 0, 0, P | 4]]);
  buffer.clear(Attr.inverse, 0, red);
  assert.deepEqual(rowCells(buffer, 0), Array(6).fill([0x20, Attr.inverse, 0, red]));
  buffer.clear({ bg: 'green' });
  assert.deepEqual(rowCells(buffer, 1), Array(6).fill([0x20, 0, 0, P | 2]));
  buffer.clear();
  buffer.put(0, 0, 'ab中d', 0, red);
  buffer.resize(3, 3);
  assert.deepEqual(rowCells(buffer, 0), [[0x61, 0, red, 0], [0x62, 0, red, 0], [0x20, 0, red, 0]]);
  assert.deepEqual(rowCells(buffer, 2), Array(3).fill([0x20, 0, 0, 0]));
  // Every bit of every word reaches the cells.
  buffer.put(0, 1, 'xy', 0xffffffff, 0xfedcba98, 0x7ff00000);
  assert.deepEqual(rowCells(buffer, 1).slice(0, 2), [[0x78, 0xffffffff, 0xfedcba98, 0x7ff00000], [0x79, 0xffffffff, 0xfedcba98, 0x7ff00000]]);
  for (const args of [['x', -1], ['x', 0, 2 ** 32], ['x', 0, 0, 'red'], ['x', 'bold']]) {
    assert.throws(() => buffer.put(0, 0, ...args), TypeError, JSON.stringify(args));
  }
});

test('without a renderer an rgb buffer draws each cluster as its first character, as the basic layout does', () => {
  const buffer = new CellBuffer(8, 1, { layout: 'rgb' });
  assert.equal(buffer.put(0, 0, '\u{1f469}\u200d\u{1f4bb}\u{1f1ef}\u{1f1f5}\u2764\ufe0fx'), 5);
  assert.equal(rowText(buffer, 0), '\u{1f469}_\u{1f1ef}\u2764x   ');
  buffer.fill(0, 0, 2, 1, '\u{1f1ef}\u{1f1f5}');
  assert.equal(rowText(buffer, 0), '\u{1f1ef}\u{1f1ef}\u{1f1ef}\u2764x   ');
});

test('cells read back: characters, style and colour words, links', () => {
  const buffer = new CellBuffer(3, 1, { layout: 'rgb' });
  buffer.put(0, 0, '中x', Attr.italic | 0x10000000, paletteColor(9), rgbColor(1, 2, 3));
  assert.deepEqual([buffer.charAt(0, 0), buffer.charAt(1, 0), buffer.charAt(2, 0)], ['中', '', 'x']);
  assert.equal(buffer.styleAt(2, 0), (Attr.italic | 0x10000000) >>> 0);
  assert.equal(buffer.fgAt(2, 0), P | 9);
  assert.equal(buffer.bgAt(2, 0), RGB | 0x010203);
  assert.equal(buffer.linkAt(2, 0), undefined);
  buffer.cells[0] = 0x80001234; // a cluster word this buffer never handed out
  assert.equal(buffer.charAt(0, 0), ' ');
  for (const read of ['charAt', 'styleAt', 'fgAt', 'bgAt', 'linkAt']) {
    assert.equal(buffer[read](3, 0), undefined, read);
    assert.equal(buffer[read](0, -1), undefined, read);
    assert.throws(() => buffer[read](0.5, 0), TypeError, read);
  }
  // In the basic layout the colour bytes read as colour words too.
  const basic = new CellBuffer(2, 1);
  basic.put(0, 0, 'a', style({ fg: 9 }));
  assert.deepEqual([basic.fgAt(0, 0), basic.bgAt(0, 0), basic.fgAt(1, 0), basic.linkAt(0, 0)], [P | 9, 0, 0, undefined]);
});

test('layout and renderer options are checked', () => {
  assert.equal(new CellBuffer(1, 1).layout, 'basic');
  assert.equal(new CellBuffer(1, 1, {}).layout, 'basic');
  assert.equal(new CellBuffer(1, 1, undefined).layout, 'basic');
  assert.ok(new CellBuffer(1, 1, { layout: 'rgb' }) instanceof CellBuffer);
  for (const options of [{ layout: 'RGB' }, { layout: 4 }, 'rgb', null, { layout: 'rgb', renderer: {} }, { renderer: 7 }]) {
    assert.throws(() => new CellBuffer(1, 1, options), TypeError, JSON.stringify(options));
  }
  assert.throws(() => new CellBuffer(-1, 1, { layout: 'rgb' }), RangeError);
});
