'use strict';
// The compact encoder, judged by a terminal emulator: after every update the
// screen shows the frame (a blank may be left erased), and no update is
// longer than the default encoder's for the same frame.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { Renderer, ESC } = require('./lib/native.js');
const { WIDE_CONTINUATION, cellArray, drawnAs, frameSequence, randomFrame, randomSource, replay, style } =
  require('./lib/frames.js');
const { emulator, screenMismatches, write } = require('./lib/screen.js');
const { nextRgbFrame, randomRgbFrame, registerTexts } = require('./lib/rgb_frames.js');
const { outsideMismatches, paintOutside, penProbe, rgbScreenMismatches } = require('./lib/rgb_screen.js');

const bytes = (update) => Buffer.byteLength(update, 'utf8');

// Rows [top, bottom] of a frame moved by n rows (up when n > 0), the rows it
// uncovers filled from `fill` (a frame of the same size).
function movedRows(frame, fill, { width, words, top, bottom, n }) {
  const rowWords = width * words;
  const moved = frame.slice();
  for (let y = top; y <= bottom; y++) {
    const source = y + n;
    const from = source >= top && source <= bottom ? frame : fill;
    const row = source >= top && source <= bottom ? source : y;
    moved.set(from.subarray(row * rowWords, (row + 1) * rowWords), y * rowWords);
  }
  return moved;
}

function randomMove(rng, height) {
  const top = rng.int(0, height - 2);
  const bottom = rng.int(top + 1, height - 1);
  const size = rng.int(1, bottom - top);
  return { top, bottom, n: rng.next() < 0.6 ? size : -size };
}

// A block of text that moves over a fixed background, a row or a few
// columns per frame.
function withBlock(background, block, { width, height, x, y }) {
  const frame = background.slice();
  for (let by = 0; by < block.height; by++) {
    for (let bx = 0; bx < block.width; bx++) {
      const fx = x + bx;
      const fy = y + by;
      if (fx < 0 || fy < 0 || fx >= width || fy >= height) continue;
      const i = 2 * (fy * width + fx);
      const j = 2 * (by * block.width + bx);
      frame[i] = block.cells[j];
      frame[i + 1] = block.cells[j + 1];
    }
  }
  // Wide characters cut by the block's edges become narrow ones.
  const wide = (i) => drawnAs(frame[i], 2).width === 2;
  for (let fy = 0; fy < height; fy++) {
    for (let fx = 0; fx < width; fx++) {
      const i = 2 * (fy * width + fx);
      if (frame[i] === WIDE_CONTINUATION && (fx === 0 || !wide(i - 2))) frame[i] = 0x2d;
      if (wide(i) && fx + 1 < width && frame[i + 2] !== WIDE_CONTINUATION) frame[i] = 0x2b;
    }
  }
  return frame;
}

// Frames of a full-width view: scrolled spans, moving blocks, sparse
// changes and new frames, with moves of the row offset (each followed by a
// resize, which draws the frame at its new place whole).
function scrollingSequence(seed, { steps, width, height, maxOffset }) {
  const rng = randomSource(seed);
  let offset = 0;
  let frame = randomFrame(rng, width, height);
  const ops = [{ kind: 'create', width, height }, { kind: 'frame', cells: frame, width, height, offset }];
  const block = { width: 12, height: 4, cells: randomFrame(rng, 12, 4) };
  let blockAt = { x: 2, y: 1 };
  let background = randomFrame(rng, width, height);
  for (let step = 1; step < steps; step++) {
    const roll = rng.next();
    if (roll < 0.08) {
      offset = rng.int(0, maxOffset);
      ops.push({ kind: 'offset', offset }, { kind: 'resize', width, height });
      frame = randomFrame(rng, width, height);
    } else if (roll < 0.5) {
      const fill = rng.next() < 0.3 ? cellArray(Array(width * height).fill([' '])) : randomFrame(rng, width, height);
      frame = movedRows(frame, fill, { width, words: 2, ...randomMove(rng, height) });
    } else if (roll < 0.75) {
      blockAt = { x: blockAt.x + rng.int(-3, 3), y: blockAt.y + rng.int(-1, 1) };
      frame = withBlock(background, block, { width, height, ...blockAt });
    } else if (roll < 0.95) {
      frame = frame.slice();
      for (let n = rng.int(1, 12); n > 0; n--) {
        const i = rng.int(0, width * height - 1);
        if (frame[2 * i] !== WIDE_CONTINUATION && frame[2 * i] < 0x1100) frame[2 * i] = rng.int(0x21, 0x7e);
      }
    } else {
      background = randomFrame(rng, width, height);
      frame = background;
    }
    ops.push({ kind: 'frame', cells: frame, width, height, offset });
  }
  return ops;
}

// Every update of ops from a compact renderer (made with `options`) and from
// a default one; the emulator checks the screen after each compact update.
async function judge(t, ops, { options, screen, label }) {
  const compact = [];
  const basic = [];
  replay(Renderer, ops, (renderer, op) => compact.push([renderer.renderDiff(op.cells), op]), { compact: true, ...options });
  replay(Renderer, ops, (renderer, op) => basic.push(renderer.renderDiff(op.cells)));
  const term = emulator(screen);
  t.after(() => term.dispose());
  let scrolled = 0;
  for (const [index, [update, op]] of compact.entries()) {
    await write(term, update);
    const mismatches = screenMismatches(term, { ...op, erasedBlanks: true });
    assert.deepEqual(mismatches.slice(0, 5), [], `${label}, frame ${index}: ${JSON.stringify(update.slice(0, 300))}`);
    assert.ok(bytes(update) <= bytes(basic[index]), `${label}, frame ${index}: ${bytes(update)} bytes, basic ${bytes(basic[index])}`);
    if (/\x1b\[\d*[ST]/.test(update)) scrolled++;
  }
  return { scrolled, compactBytes: compact.reduce((n, [u]) => n + bytes(u), 0), basicBytes: basic.reduce((n, u) => n + bytes(u), 0) };
}

test('random frames and row offsets: the screen shows every frame, in no more bytes than the default', async (t) => {
  const screen = { cols: 40, rows: 16 };
  let saved = 0;
  for (let seed = 1; seed <= 48; seed++) {
    const ops = frameSequence(seed, { steps: 40, maxWidth: screen.cols, maxRows: screen.rows });
    const { compactBytes, basicBytes } = await judge(t, ops, { options: {}, screen, label: `seed ${seed}` });
    saved += basicBytes - compactBytes;
  }
  assert.ok(saved > 0);
});

test('full-width views that scroll, with moving blocks, at several row offsets', async (t) => {
  let scrolls = 0;
  for (let seed = 1; seed <= 32; seed++) {
    const width = 20 + (seed % 4) * 10;
    const height = 6 + (seed % 5) * 2;
    const maxOffset = 4;
    const ops = scrollingSequence(seed, { steps: 60, width, height, maxOffset });
    const screen = { cols: width, rows: height + maxOffset };
    scrolls += (await judge(t, ops, { options: { fullWidth: true }, screen, label: `seed ${seed}` })).scrolled;
  }
  assert.ok(scrolls > 100, `${scrolls} updates scrolled`);
});

test('rgb frames with links, clusters and colours, at every colour depth', async (t) => {
  const [width, height] = [30, 8];
  for (const depth of ['truecolor', '256', '16', 'none']) {
    for (const fullWidth of [false, true]) {
      const rng = randomSource(depth.length * 10 + (fullWidth ? 1 : 0));
      const options = { layout: 'rgb', colors: depth, fullWidth };
      const compact = new Renderer(width, height, { ...options, compact: true });
      const basic = new Renderer(width, height, options);
      const texts = registerTexts(compact);
      registerTexts(basic);
      // Text right of the grid (unless it spans whole rows) and below it.
      const term = emulator({ cols: fullWidth ? width : width + 8, rows: height + 1 });
      t.after(() => term.dispose());
      const grid = { width, height };
      await write(term, paintOutside(term, grid));
      let cells = randomRgbFrame(rng, width, height, texts);
      for (let step = 0; step < 60; step++) {
        const update = compact.renderDiff(cells);
        const reference = basic.renderDiff(cells);
        await write(term, update);
        const label = `${depth}${fullWidth ? ' full width' : ''}, frame ${step}`;
        assert.deepEqual(rgbScreenMismatches(term, { cells, width, height, depth, texts, erasedBlanks: true }).slice(0, 5), [], label);
        assert.deepEqual(outsideMismatches(term, grid).slice(0, 3), [], label);
        const pen = penProbe(term, grid, update);
        if (update !== '') {
          await write(term, pen.bytes);
          assert.deepEqual(pen.check(), [], label);
          await write(term, paintOutside(term, grid));
        }
        assert.ok(bytes(update) <= bytes(reference), `${label}: ${bytes(update)} bytes, default ${bytes(reference)}`);
        const lastLink = update.lastIndexOf('\x1b]8;;');
        assert.ok(lastLink < 0 || update.startsWith('\x1b]8;;\x1b\\', lastLink), `${label}: a link left open`);
        cells = rng.next() < 0.4
          ? movedRows(cells, randomRgbFrame(rng, width, height, texts), { width, words: 4, ...randomMove(rng, height) })
          : nextRgbFrame(rng, cells, width, height, texts);
      }
    }
  }
});

test('each rule on a small frame', () => {
  const plain = style();
  const bold = style({ attrs: 1 });
  const cases = [
    {
      name: 'unchanged: nothing at all',
      grid: [2, 1],
      frames: [[cellArray([['a'], ['b']]), `${ESC}[H${ESC}[mab`], [cellArray([['a'], ['b']]), '']],
    },
    {
      name: 'one SGR with the reset first, attributes switched off singly',
      grid: [2, 1],
      frames: [[cellArray([['x', style({ fg: 196, bg: 21, attrs: 1 })], ['y', style({ fg: 196, bg: 21 })]]),
        `${ESC}[H${ESC}[;1;38;5;196;48;5;21mx${ESC}[22my`]],
    },
    {
      name: 'CR LF to the next row, CSI n X for the blanks at the end of a row (when shorter than spaces)',
      grid: [8, 2],
      frames: [[cellArray([['a'], ['b'], [' '], [' '], [' '], [' '], [' '], [' '], ...'cdefghij'.split('').map((c) => [c])]),
        `${ESC}[H${ESC}[mab${ESC}[6X\r\ncdefghij`]],
    },
    {
      name: 'CSI K where the grid spans whole rows',
      grid: [6, 2],
      options: { fullWidth: true },
      frames: [[cellArray([['a'], ['b'], [' '], [' '], [' '], [' '], ['c'], ['d'], ['e'], ['f'], ['g'], ['h']]),
        `${ESC}[H${ESC}[mab${ESC}[K\r\ncdefgh`]],
    },
    {
      name: 'gaps of up to three same-style cells written again, longer ones jumped',
      grid: [8, 1],
      frames: [
        [cellArray('abcdefgh'.split('').map((c) => [c, bold])), `${ESC}[H${ESC}[;1mabcdefgh`],
        [cellArray('AbcdefgH'.split('').map((c) => [c, bold])), `${ESC}[H${ESC}[;1mA${ESC}[6CH`],
        [cellArray('aBcDefgH'.split('').map((c) => [c, bold])), `${ESC}[H${ESC}[;1maBcD`],
      ],
    },
    {
      name: 'the row offset in absolute moves',
      grid: [3, 1],
      offset: 4,
      frames: [[cellArray([['a'], ['b', plain], ['c']]), `${ESC}[5H${ESC}[mabc`]],
    },
  ];
  for (const { name, grid, offset = 0, options = {}, frames } of cases) {
    const r = new Renderer(...grid, { compact: true, ...options });
    r.setRowOffset(offset);
    for (const [cells, expected] of frames) assert.equal(r.renderDiff(cells), expected, name);
  }
});

test('blanks at the end of a row never erase the terminal right of the grid', async () => {
  // A 10 x 4 grid at column 0 of a 30-column terminal, text of someone else's
  // right of it; frames whose rows end in blanks of every kind.
  const width = 10;
  const height = 4;
  const rng = randomSource(23);
  const r = new Renderer(width, height, { compact: true });
  const term = emulator({ cols: 30, rows: height });
  const sentinel = 'SENTINEL-TEXT';
  for (let y = 0; y < height; y++) await write(term, `${ESC}[${y + 1};${width + 3}H${sentinel}`);
  const plainBlank = style();
  const underlined = style({ attrs: 1 << 3 });
  for (let step = 0; step < 40; step++) {
    const rows = [];
    for (let y = 0; y < height; y++) {
      const text = rng.int(0, width);
      for (let x = 0; x < width; x++) {
        rows.push(x < text ? [String.fromCharCode(97 + rng.int(0, 25)), rng.next() < 0.3 ? underlined : plainBlank] : [' ', plainBlank]);
      }
    }
    const cells = cellArray(rows);
    await write(term, r.renderDiff(cells));
    assert.deepEqual(screenMismatches(term, { cells, width, height, erasedBlanks: true }).slice(0, 3), [], `frame ${step}`);
    for (let y = 0; y < height; y++) {
      const line = term.buffer.active.getLine(y).translateToString(true);
      assert.equal(line.slice(width + 2), sentinel, `frame ${step}, row ${y}: ${JSON.stringify(line)}`);
    }
  }
  term.dispose();
});

test('render writes nothing for an unchanged frame, and the compact bytes otherwise', () => {
  const script = `
    const { Renderer } = require(${JSON.stringify(path.resolve(__dirname, '..', '..', 'index.js'))});
    const r = new Renderer(3, 2, { compact: true });
    const cells = new Uint32Array(12).fill(0x61).map((v, i) => (i % 2 ? 0xffff : v));
    r.render(cells);
    r.render(cells);
    cells[0] = 0x62;
    r.render(cells);
  `;
  const result = spawnSync(process.execPath, ['-e', script], { encoding: 'latin1' });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, `${ESC}[H${ESC}[maaa${ESC}[2Haaa${ESC}[H${ESC}[mb`);
});
