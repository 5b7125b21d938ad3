'use strict';
// The update strings that renderDiff returns: exact bytes for small frames,
// and a real terminal emulator as the judge of long random sequences.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer, ESC } = require('./lib/native.js');
const { WIDE_CONTINUATION, cellArray, frameSequence, replay, style } = require('./lib/frames.js');
const { emulator, screenMismatches, write } = require('./lib/screen.js');

const RESET = `${ESC}[0m`;
const plain = style();

test('worked examples, byte for byte', () => {
  const cases = [
    {
      grid: [2, 1],
      frames: [
        [[['h'], ['i', style({ fg: 1, attrs: 0b1 })]], `${RESET}${ESC}[1;1Hh${ESC}[1m${ESC}[38;5;1mi`],
        ['same', RESET],
      ],
    },
    {
      grid: [4, 1],
      offset: 2,
      frames: [
        [[['中'], [WIDE_CONTINUATION], ['a'], ['b']], `${RESET}${ESC}[3;1H中ab`],
        [[['中'], [WIDE_CONTINUATION], ['a'], ['c']], `${RESET}${ESC}[3;4Hc`],
      ],
    },
    {
      grid: [2, 1],
      frames: [
        [
          [['x', style({ fg: 196, bg: 21, attrs: 0b1 })], ['y', style({ fg: 196, bg: 21 })]],
          `${RESET}${ESC}[1;1H${ESC}[1m${ESC}[38;5;196m${ESC}[48;5;21mx${RESET}${ESC}[38;5;196m${ESC}[48;5;21my`,
        ],
      ],
    },
    {
      grid: [3, 2],
      frames: [
        [[['a'], ['b'], ['c'], ['d'], ['e'], ['f']], `${RESET}${ESC}[1;1Habc${ESC}[2;1Hdef`],
        [[['A'], ['b'], ['c'], ['d'], ['e'], ['F']], `${RESET}${ESC}[1;1HA${ESC}[2;3HF`],
      ],
    },
  ];
  for (const { grid, offset = 0, frames } of cases) {
    const r = new Renderer(...grid);
    r.setRowOffset(offset);
    let previous = null;
    for (const [cells, expected] of frames) {
      const array = cells === 'same' ? previous : cellArray(cells);
      assert.equal(r.renderDiff(array), expected);
      previous = array;
    }
  }
});

test('only the view of a larger buffer counts as cells', () => {
  const cells = cellArray([['a'], ['b', style({ fg: 3 })]]);
  const buffer = new Uint32Array(16).fill(0x41);
  buffer.set(cells, 5);
  const view = buffer.subarray(5, 9);
  assert.equal(new Renderer(2, 1).renderDiff(view), new Renderer(2, 1).renderDiff(cells));
  const r = new Renderer(2, 1);
  r.renderDiff(view);
  assert.equal(r.renderDiff(cells), RESET, 'the view was stored, not its surroundings');
});

test('characters of every UTF-8 length come back as the same string', () => {
  // ASCII, 2-, 3- and 4-byte characters (the last one outside the BMP), and
  // a control character and code points drawn as spaces, in one update.
  const cells = cellArray([['a'], ['é'], ['中'], [WIDE_CONTINUATION], ['😀'], [WIDE_CONTINUATION],
    [0x7f], [0xd800], [0], ['€']]);
  const update = new Renderer(10, 1).renderDiff(cells);
  assert.equal(update, `${RESET}${ESC}[1;1Haé中😀   €`);
  assert.deepEqual(Buffer.from(update, 'utf8'),
    Buffer.concat([Buffer.from(`${RESET}${ESC}[1;1Ha`), Buffer.from([0xc3, 0xa9, 0xe4, 0xb8, 0xad,
      0xf0, 0x9f, 0x98, 0x80, 0x20, 0x20, 0x20, 0xe2, 0x82, 0xac])]));
  assert.equal(new Renderer(1, 1).renderDiff(cellArray([['z']])), `${RESET}${ESC}[1;1Hz`);
});

test('an empty grid reads no cells', () => {
  for (const [w, h] of [[0, 0], [0, 5], [7, 0]]) {
    const r = new Renderer(w, h);
    assert.equal(r.renderDiff(new Uint32Array(0)), RESET);
    assert.equal(r.renderDiff(new Uint32Array(3)), RESET);
  }
});

test('a refused short frame leaves the stored frame as it was', () => {
  const first = cellArray([['a'], ['b'], ['c']]);
  const r = new Renderer(3, 1);
  r.renderDiff(first);
  assert.throws(() => r.renderDiff(cellArray([['x'], ['y']])), { code: 'InvalidArg' });
  assert.equal(r.renderDiff(first), RESET);
  assert.equal(r.renderDiff(cellArray([['a'], ['Z'], ['c']])), `${RESET}${ESC}[1;2HZ`);
});

test('an update too long for a string is not counted as drawn', () => {
  // Every cell switches all attributes and both colours: 44 bytes of update
  // per cell, 540 MB in all, past the longest string V8 makes (2^29 - 24).
  const [width, height] = [4096, 3000];
  const cells = new Uint32Array(width * height * 2);
  for (let i = 0; i < width * height; i++) {
    cells[2 * i] = 120;
    cells[2 * i + 1] = style({ fg: i % 254, bg: (i + 7) % 254, attrs: i % 2 === 0 ? 0xff : 0x7f });
  }
  const r = new Renderer(width, height);
  assert.throws(() => r.renderDiff(cells), (error) => {
    assert.equal(error.code, 'GenericFailure');
    const size = /^Failed to make the update string of (\d+) bytes$/.exec(error.message);
    assert.ok(size, error.message);
    assert.ok(Number(size[1]) > 2 ** 29 - 24, error.message);
    return true;
  });
  // The stored frame was forgotten: a frame that leaves all but one cell
  // fresh draws just that cell, as on a new renderer.
  const sparse = new Uint32Array(cells.length).fill(0xffffffff);
  sparse.set([104, plain], 2 * (width + 1));
  assert.equal(r.renderDiff(sparse), `${RESET}${ESC}[2;2Hh`);
});

test('resize forgets the screen and setRowOffset only moves where changes go', () => {
  const cells = cellArray([['a'], ['b']]);
  const r = new Renderer(2, 1);
  r.renderDiff(cells);
  r.resize(2, 1);
  assert.equal(r.renderDiff(cells), `${RESET}${ESC}[1;1Hab`, 'the same size still redraws');
  r.setRowOffset(4);
  assert.equal(r.renderDiff(cells), RESET, 'unchanged cells are not redrawn at the new row');
  assert.equal(r.renderDiff(cellArray([['a'], ['c']])), `${RESET}${ESC}[5;2Hc`);
  r.setRowOffset(65535);
  assert.equal(r.renderDiff(cellArray([['d'], ['c']])), `${RESET}${ESC}[0;1Hd`, 'the row number wraps in 16 bits');
  r.resize(1, 1);
  assert.equal(r.renderDiff(cellArray([['e']])), `${RESET}${ESC}[0;1He`, 'resize keeps the offset');
});

test('a failed resize leaves size and stored frame as they were', () => {
  const cells = cellArray([['a'], ['b']]);
  const r = new Renderer(2, 1);
  r.setRowOffset(3);
  r.renderDiff(cells);
  assert.throws(() => r.resize(65535, 65535), { code: 'GenericFailure' });
  assert.deepEqual([r.width, r.height], [2, 1]);
  assert.equal(r.renderDiff(cells), RESET);
  assert.equal(r.renderDiff(cellArray([['a'], ['c']])), `${RESET}${ESC}[4;2Hc`);
});

// --- A terminal emulator as the oracle -------------------------------------

const SCREEN = { cols: 40, rows: 16 };

test('a terminal emulator fed the updates shows every frame as intended', async (t) => {
  for (const seed of [1, 2, 3, 4, 5, 6, 7, 8]) {
    await t.test(`seed ${seed}`, async () => {
      const term = emulator(SCREEN);
      const ops = frameSequence(seed, { steps: 40, maxWidth: SCREEN.cols, maxRows: SCREEN.rows });
      const frames = [];
      replay(Renderer, ops, (renderer, op) => frames.push([renderer.renderDiff(op.cells), op]));
      for (const [index, [update, op]] of frames.entries()) {
        await write(term, update);
        const mismatches = screenMismatches(term, op);
        assert.deepEqual(mismatches.slice(0, 5), [], `frame ${index} of seed ${seed}`);
      }
      term.dispose();
    });
  }
});

test('U+17D8 counts 3 columns; a terminal that advances 1 shows spaces, not old text, in the other two', async () => {
  const term = emulator({ cols: 8, rows: 1 });
  const renderer = new Renderer(8, 1);
  const row = (chars) => cellArray(chars.map((ch) => [ch]));
  const frames = [
    ['abcdefgh', row([...'abcdefgh'])],
    ['\u17d8  defgh', row(['\u17d8', WIDE_CONTINUATION, WIDE_CONTINUATION, ...'defgh'])],
    // The cell after its three columns is placed by a cursor sequence.
    ['\u17d8  Xefgh', row(['\u17d8', WIDE_CONTINUATION, WIDE_CONTINUATION, ...'Xefgh'])],
  ];
  for (const [shown, cells] of frames) {
    await write(term, renderer.renderDiff(cells));
    assert.equal(term.buffer.active.getLine(0).translateToString(true), shown);
  }
});
