'use strict';
// putAnsi: styled text into rgb cells, checked word by word against a table
// and, for random styled strings, against what @xterm/headless shows for the
// same string.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('../../index.js');
const { CellBuffer } = require('../../lib/cells/index.js');
const { putAnsi } = require('../../lib/ansi/index.js');
const { randomSource } = require('./lib/frames.js');
const { emulator, lineCells, write } = require('./lib/string-frames.js');
const { Worker } = require('node:worker_threads');
const { once } = require('node:events');

const BOLD = 1 << 16;
const FAINT = 1 << 17;
const ITALIC = 1 << 18;
const UNDERLINE = 1 << 19;
const BLINK = 1 << 20;
const INVERSE = 1 << 21;
const HIDDEN = 1 << 22;
const CROSSED = 1 << 23;
const ALL = BOLD | FAINT | ITALIC | UNDERLINE | BLINK | INVERSE | HIDDEN | CROSSED;
const underlined = (kind) => UNDERLINE | (kind << 24);
const palette = (n) => (0x01000000 | n) >>> 0;
const rgb = (r, g, b) => (0x02000000 | (r << 16) | (g << 8) | b) >>> 0;

function rgbBuffer(width, height) {
  const renderer = new Renderer(width, height, { layout: 'rgb' });
  return { renderer, buffer: new CellBuffer(width, height, { layout: 'rgb', renderer }) };
}

const wordsAt = (buffer, x, y) => ({ style: buffer.styleAt(x, y), fg: buffer.fgAt(x, y), bg: buffer.bgAt(x, y) });

test('SGR parameters become the words of the cells after them', () => {
  const cases = [
    ['\x1b[1mA', { style: BOLD }],
    ['\x1b[1;2;3;4;5;7;8;9mA', { style: ALL }],
    ['\x1b[6mA', { style: BLINK }],
    ['\x1b[21mA', { style: underlined(1) }],
    ['\x1b[4:1mA', { style: underlined(0) }],
    ['\x1b[4:2mA', { style: underlined(1) }],
    ['\x1b[4:3mA', { style: underlined(2) }],
    ['\x1b[4:4mA', { style: underlined(3) }],
    ['\x1b[4:5mA', { style: underlined(4) }],
    ['\x1b[4:3m\x1b[4mA', { style: underlined(0) }],
    ['\x1b[4:3m\x1b[4:0mA', { style: 0 }],
    ['\x1b[4:3m\x1b[24mA', { style: 0 }],
    ['\x1b[1;2m\x1b[22mA', { style: 0 }],
    ['\x1b[1;2;3;4;5;7;8;9m\x1b[23;24;25;27;28;29mA', { style: BOLD | FAINT }],
    ['\x1b[1m\x1b[0mA', { style: 0 }],
    ['\x1b[1;31;42m\x1b[mA', { style: 0, fg: 0, bg: 0 }],
    ['\x1b[31;44mA', { fg: palette(1), bg: palette(4) }],
    ['\x1b[97;100mA', { fg: palette(15), bg: palette(8) }],
    ['\x1b[31;41m\x1b[39;49mA', { fg: 0, bg: 0 }],
    ['\x1b[38;5;200mA', { fg: palette(200) }],
    ['\x1b[38:5:200mA', { fg: palette(200) }],
    ['\x1b[48;5;17mA', { bg: palette(17) }],
    ['\x1b[38;2;1;2;3mA', { fg: rgb(1, 2, 3) }],
    ['\x1b[38:2::1:2:3mA', { fg: rgb(1, 2, 3) }],
    ['\x1b[38:2:1:2:3mA', { fg: rgb(1, 2, 3) }],
    ['\x1b[48;2;255;128;0mA', { bg: rgb(255, 128, 0) }],
    ['\x1b[48:2::255:128:0mA', { bg: rgb(255, 128, 0) }],
    // What follows an extended colour is read on.
    ['\x1b[38;5;200;1mA', { style: BOLD, fg: palette(200) }],
    ['\x1b[38;2;1;2;3;4mA', { style: UNDERLINE, fg: rgb(1, 2, 3) }],
    // An underline colour takes its parameters along, so its 5 is no blink.
    ['\x1b[58;5;3;1mA', { style: BOLD }],
    ['\x1b[58:2::1:2:3mA', { style: 0 }],
    ['\x1b[53;55;73mA', { style: 0, fg: 0, bg: 0 }],
    ['\x1b[38;5;300mA', { fg: 0 }],
  ];
  for (const [text, intended] of cases) {
    const { buffer } = rgbBuffer(4, 1);
    putAnsi(buffer, 0, 0, text);
    assert.equal(buffer.charAt(0, 0), 'A', JSON.stringify(text));
    const shown = wordsAt(buffer, 0, 0);
    assert.deepEqual(shown, { style: 0, fg: 0, bg: 0, ...intended }, JSON.stringify(text));
  }
});

test('OSC 8 links the text after it until the next OSC 8, across SGR 0', () => {
  const { buffer } = rgbBuffer(12, 1);
  const id = buffer.hyperlink('https://example.com/a');
  const other = buffer.hyperlink('https://example.com/b');
  const text = '\x1b]8;;https://example.com/a\x07a\x1b[1;31mb\x1b[0mc' +
    '\x1b]8;id=7;https://example.com/b\x1b\\d\x1b]8;;\x1b\\e' +
    '\x1b]8;;has space\x07f\x1b]8;;https://example.com/a\x07g\x1b]8;;\x07';
  putAnsi(buffer, 0, 0, text);
  const links = Array.from('abcdefg', (_, x) => buffer.styleAt(x, 0) & 0xffff);
  assert.deepEqual(links, [id, id, id, other, 0, 0, id]);
  assert.equal(buffer.styleAt(1, 0), (BOLD | id) >>> 0);
  assert.equal(buffer.fgAt(2, 0), 0);
});

test('lines start at column x, other escape sequences are skipped whole, C1 bytes are controls', () => {
  const cases = [
    // [text, x, y, rows as drawn from column 0, returned position]
    ['ab\ncd', 2, 0, ['  ab', '  cd'], { x: 4, y: 1 }],
    ['ab\r\ncd\r\n', 1, 0, [' ab', ' cd', ''], { x: 1, y: 2 }],
    ['abc\rX', 1, 1, ['', ' Xbc'], { x: 2, y: 1 }],
    ['a\x1b[2Jb\x1b[5;5Hc', 0, 0, ['abc'], { x: 3, y: 0 }],
    ['a\x1b]0;title\x07b\x1b]52;c;aGk=\x1b\\c', 0, 0, ['abc'], { x: 3, y: 0 }],
    ['a\x1bPq#0;1;2\x1b\\b\x1b_apc\x1b\\c\x1b^pm\x1b\\d\x1bXsos\x1b\\e', 0, 0, ['abcde'], { x: 5, y: 0 }],
    ['a\x1b(Bb\x1b7c\x1b=d', 0, 0, ['abcd'], { x: 4, y: 0 }],
    ['ab\x1b[31', 0, 0, ['ab'], { x: 2, y: 0 }],
    ['ab\x1b]8;;https://example.com', 0, 0, ['ab'], { x: 2, y: 0 }],
    ['ab\x1b', 0, 0, ['ab'], { x: 2, y: 0 }],
    ['\x9b31mA', 0, 0, [' 31mA'], { x: 5, y: 0 }],
    ['a\tb\x07c', 0, 0, ['a b c'], { x: 5, y: 0 }],
    ['東京x', 0, 0, ['東京x'], { x: 5, y: 0 }],
    ['abcdefghij', 6, 0, ['      abcd'], { x: 10, y: 0 }],
  ];
  for (const [text, x, y, rows, position] of cases) {
    const { buffer } = rgbBuffer(10, 3);
    const at = putAnsi(buffer, x, y, text);
    assert.deepEqual(at, position, JSON.stringify(text));
    const drawn = Array.from({ length: 3 }, (_, row) => Array.from({ length: 10 }, (_, col) => buffer.charAt(col, row)).join('').trimEnd());
    assert.deepEqual(drawn.slice(0, rows.length), rows, JSON.stringify(text));
  }
});

test('plain text keeps every rule of put: wide pairs cut at either end, marks, clipping', () => {
  const cases = [
    // [what the row holds first, x, text]
    ['東京東京', 1, 'ab'],
    ['東京東京', 2, 'abc'],
    ['東京東京', 0, 'abc'],
    ['', 0, 'e\u0301x'],
    ['', 6, 'abcdefgh'],
    ['', -2, 'abcd'],
    ['abcdefghij', 3, 'XY\x1b[31mZ'],
  ];
  for (const [before, x, text] of cases) {
    const viaAnsi = rgbBuffer(10, 1).buffer;
    const viaPut = rgbBuffer(10, 1).buffer;
    viaAnsi.put(0, 0, before);
    viaPut.put(0, 0, before);
    putAnsi(viaAnsi, x, 0, text);
    viaPut.put(x, 0, text.replace(/\x1b\[[0-9;]*m/g, ''));
    const chars = (buffer) => Array.from({ length: 10 }, (_, col) => buffer.charAt(col, 0));
    assert.deepEqual(chars(viaAnsi), chars(viaPut), JSON.stringify([before, x, text]));
  }
});

// The largest case of the clipping benchmark, in a worker that is stopped at
// the bound: at the quadratic cost text past the edges once had, it takes
// minutes, not the fraction of a second it takes to read.
test('16 MiB of styled text past the right edge and the last row finishes, drawing only what fits', async () => {
  const worker = new Worker(`
    const { parentPort } = require('node:worker_threads');
    const { Renderer } = require(${JSON.stringify(require.resolve('../../index.js'))});
    const { CellBuffer } = require(${JSON.stringify(require.resolve('../../lib/cells/index.js'))});
    const { putAnsi } = require(${JSON.stringify(require.resolve('../../lib/ansi/index.js'))});
    const { styledLog, styledRun } = require(${JSON.stringify(require.resolve('./lib/styled-log.js'))});
    const buffer = () => new CellBuffer(80, 24, { layout: 'rgb', renderer: new Renderer(80, 24, { layout: 'rgb' }) });
    const log = styledLog(16 * 1024 * 1024);
    const run = styledRun(16 * 1024 * 1024);
    const results = [
      [log, log.split('\\n').slice(0, 24).join('\\n'), log.split('\\n').length - 1],
      [run, run.slice(0, run.indexOf('\\x1b', 2000)), 0],
    ].map(([text, drawn, lastRow]) => {
      const whole = buffer();
      const part = buffer();
      const end = putAnsi(whole, 0, 0, text);
      putAnsi(part, 0, 0, drawn);
      return { end, lastRow, sameCells: whole.cells.every((word, k) => word === part.cells[k]) };
    });
    parentPort.postMessage(results);
  `, { eval: true });
  let timer;
  const bound = new Promise((resolve) => {
    timer = setTimeout(() => resolve('not finished within 60 s'), 60_000);
  });
  const results = await Promise.race([once(worker, 'message').then(([message]) => message), bound]);
  clearTimeout(timer);
  await worker.terminate();
  assert.notEqual(typeof results, 'string', results);
  for (const { end, lastRow, sameCells } of results) {
    assert.deepEqual(end, { x: 80, y: lastRow });
    assert.ok(sameCells, 'the cells differ from those of the text that fits');
  }
});

test('arguments are checked', () => {
  const { buffer } = rgbBuffer(4, 1);
  assert.throws(() => putAnsi(buffer, 0, 0, 42), TypeError);
  assert.throws(() => putAnsi(buffer, 0.5, 0, 'a'), TypeError);
  assert.throws(() => putAnsi(buffer, 0, '0', 'a'), TypeError);
});

// Random styled lines that fit their row, so the emulator does not wrap them.
function randomStyledText(random, width, rows) {
  const sgr = [
    '0', '1', '2', '3', '4', '5', '7', '8', '9', '21', '22', '23', '24', '25', '27', '28', '29',
    '31', '32', '37', '39', '40', '43', '49', '90', '96', '100', '107',
  ];
  const extended = () => {
    const kind = random.pick(['38', '48']);
    if (random.next() < 0.5) return `${kind};5;${random.int(0, 255)}`;
    const channels = [random.int(0, 255), random.int(0, 255), random.int(0, 255)];
    return random.next() < 0.5 ? `${kind};2;${channels.join(';')}` : `${kind}:2::${channels.join(':')}`;
  };
  const texts = ['a', 'Wort', ' ', 'é', '東', '漢字', 'xyz', '—', '│'];
  const lines = [];
  for (let y = 0; y < rows; y++) {
    let line = '';
    let used = 0;
    while (true) {
      if (random.next() < 0.6) {
        const count = random.int(1, 3);
        const params = Array.from({ length: count }, () => (random.next() < 0.3 ? extended() : random.pick(sgr)));
        line += `\x1b[${params.join(';')}m`;
      }
      const text = random.pick(texts);
      const columns = [...text].reduce((sum, ch) => sum + (/[東漢字]/.test(ch) ? 2 : 1), 0);
      if (used + columns > width) break;
      line += text;
      used += columns;
    }
    lines.push(line);
  }
  return lines.join('\n');
}

test('random styled text shows through the renderer as the emulator shows the text itself', async () => {
  const width = 40;
  const rows = 6;
  const random = randomSource(0x5eed);
  for (let round = 0; round < 60; round++) {
    const text = randomStyledText(random, width, rows);
    const { renderer, buffer } = rgbBuffer(width, rows);
    putAnsi(buffer, 0, 0, text);
    const viaCells = emulator(width, rows, 0);
    await write(viaCells, renderer.renderDiff(buffer.cells));
    const direct = emulator(width, rows, 0, true);
    await write(direct, text);
    for (let y = 0; y < rows; y++) {
      assert.deepEqual(lineCells(viaCells, y), lineCells(direct, y), `round ${round} row ${y}: ${JSON.stringify(text)}`);
    }
  }
});
