'use strict';
// The windowsConsole option, judged by a terminal emulator. A Windows
// console wraps as soon as a character lands in the last column, and in the
// bottom row that scrolls the screen: so no character may land in the
// bottom-right cell while autowrap is on (where xterm-like terminals leave
// the wrap pending, as the emulator does, the console has already scrolled).
// Rows are scrolled without a scroll region, and rows outside the grid keep
// their text.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer, ESC } = require('./lib/native.js');
const { WIDE_CONTINUATION, cellArray, drawnAs, randomFrame, randomSource } = require('./lib/frames.js');
const { emulator, screenMismatches, write } = require('./lib/screen.js');

// Counts the times a character was written into the bottom-right cell with
// autowrap on: the emulator then stands past the last column of the last
// row, its wrap pending, at the first sequence after the text (or at the
// end), having stood elsewhere at the sequence before.
function watchCorner(term) {
  const { cols, rows } = term;
  const buffer = () => term.buffer.active;
  const atCorner = () => buffer().cursorX >= cols && buffer().cursorY === rows - 1;
  let before = false;
  let writes = 0;
  const look = () => {
    const now = atCorner();
    if (now && !before && term.modes.wraparoundMode) writes++;
    before = now;
    return false;  // the emulator goes on with the sequence as usual
  };
  const finals = 'HmKABCDGhlLMSTrJ';
  for (const final of finals) {
    term.parser.registerCsiHandler({ final }, look);
    term.parser.registerCsiHandler({ prefix: '?', final }, look);
  }
  term.parser.registerOscHandler(8, look);
  return { writes: () => (look(), writes) };
}

// A copy of frame with a few narrow cells changed, picked by `pick`; wide
// characters and their right halves stay whole.
function changed(rng, frame, width, count, pick) {
  const copy = frame.slice();
  for (let k = 0; k < count; k++) {
    const i = pick();
    if (copy[2 * i] === WIDE_CONTINUATION || drawnAs(copy[2 * i], width - (i % width)).width !== 1) continue;
    copy[2 * i] = rng.int(0x21, 0x7e);
    copy[2 * i + 1] = rng.int(0, 0xffff);
  }
  return copy;
}

// A full grid, changing mostly near its bottom-right cell: random frames,
// a few cells, rows moved up or down.
function frames(seed, width, height, count) {
  const rng = randomSource(seed);
  let frame = randomFrame(rng, width, height);
  const out = [frame];
  for (let n = 1; n < count; n++) {
    const roll = rng.next();
    if (roll < 0.35) {
      frame = changed(rng, frame, width, rng.int(1, 6), () => height * width - 1 - rng.int(0, Math.min(width - 1, 5)));
    } else if (roll < 0.7) {
      const rowWords = 2 * width;
      const n = rng.int(1, height - 1) * (rng.next() < 0.6 ? 1 : -1);
      const moved = frame.slice();
      const fill = randomFrame(rng, width, height);
      for (let y = 0; y < height; y++) {
        const source = y + n;
        const from = source >= 0 && source < height ? frame : fill;
        const row = source >= 0 && source < height ? source : y;
        moved.set(from.subarray(row * rowWords, (row + 1) * rowWords), y * rowWords);
      }
      frame = moved;
    } else if (roll < 0.9) {
      frame = changed(rng, frame, width, rng.int(1, 10), () => rng.int(0, width * height - 1));
    } else {
      frame = randomFrame(rng, width, height);
    }
    out.push(frame);
  }
  return out;
}

const CONFIGS = [
  { label: 'default encoder', options: {} },
  { label: 'synchronized', options: { synchronized: true } },
  { label: 'compact', options: { compact: true } },
  { label: 'compact, full width', options: { compact: true, fullWidth: true } },
];

test('the bottom-right cell is only ever written with autowrap off, and every frame shows', async (t) => {
  for (const { label, options } of CONFIGS) {
    for (let seed = 1; seed <= 6; seed++) {
      const [width, height] = [12 + seed * 3, 4 + (seed % 3)];
      const term = emulator({ cols: width, rows: height });
      t.after(() => term.dispose());
      const corner = watchCorner(term);
      const renderer = new Renderer(width, height, { ...options, windowsConsole: true });
      let cornerUpdates = 0;
      for (const [index, cells] of frames(seed, width, height, 30).entries()) {
        const update = renderer.renderDiff(cells);
        if (update.includes(`${ESC}[?7l`)) cornerUpdates++;
        await write(term, update);
        const where = `${label}, seed ${seed}, frame ${index}`;
        assert.deepEqual(screenMismatches(term, { cells, width, height, erasedBlanks: true }).slice(0, 3), [], where);
        assert.equal(corner.writes(), 0, `${where}: ${JSON.stringify(update)}`);
        assert.doesNotMatch(update, /\x1b\[\d*;?\d*r/, `${where}: a scroll region`);
      }
      assert.ok(cornerUpdates > 5, `${label}, seed ${seed}: ${cornerUpdates} updates drew the corner`);
      assert.ok(term.modes.wraparoundMode, 'autowrap is back on after every update');
    }
  }
});

test('without the option the watch sees the corner written with autowrap on', async (t) => {
  const term = emulator({ cols: 3, rows: 2 });
  t.after(() => term.dispose());
  const corner = watchCorner(term);
  await write(term, new Renderer(3, 2).renderDiff(cellArray('abcdef'.split('').map((c) => [c]))));
  assert.equal(corner.writes(), 1);
});

test('scrolling rows deletes and inserts lines, and leaves the rows around the grid alone', async (t) => {
  const [width, height, offset] = [30, 8, 2];
  const term = emulator({ cols: width, rows: height + 2 * offset });
  t.after(() => term.dispose());
  const sentinel = (row) => `sentinel ${row}`.padEnd(width, '.');
  const sentinelRows = [0, 1, height + offset, height + offset + 1];
  await write(term, sentinelRows.map((row) => `${ESC}[${row + 1}H${sentinel(row)}`).join(''));
  const renderer = new Renderer(width, height, { compact: true, fullWidth: true, windowsConsole: true });
  renderer.setRowOffset(offset);
  renderer.resize(width, height);
  const log = (first) => cellArray(Array.from({ length: height }, (_, y) =>
    `line ${first + y}: ${'x'.repeat((first + y) % 17)}`.padEnd(width).split('').map((c) => [c])).flat());
  let scrolled = 0;
  for (const first of [0, 1, 2, 5, 4, 1, 2, 3]) {
    const update = renderer.renderDiff(log(first));
    if (/\x1b\[\d*[LM]/.test(update)) scrolled++;
    assert.doesNotMatch(update, /\x1b\[\d*;?\d*r|\x1b\[\d*[ST]/, `from line ${first}: a scroll region`);
    await write(term, update);
    assert.deepEqual(screenMismatches(term, { cells: log(first), width, height, offset, erasedBlanks: true }).slice(0, 3), [], `from line ${first}`);
    for (const row of sentinelRows) {
      assert.equal(term.buffer.active.getLine(row).translateToString(true), sentinel(row), `row ${row} after line ${first}`);
    }
  }
  assert.ok(scrolled >= 5, `${scrolled} updates scrolled`);
});

test('the default bytes are the same but for the autowrap sequences around a drawn corner', () => {
  for (const options of [{}, { synchronized: true }, { compact: true }, { layout: 'rgb' }, { colors: '16' }]) {
    const plain = new Renderer(4, 2, options);
    const windows = new Renderer(4, 2, { ...options, windowsConsole: true });
    const words = options.layout === 'rgb' ? 4 : 2;
    const cells = new Uint32Array(8 * words);
    for (let i = 0; i < 8; i++) {
      cells[i * words] = 0x61 + i;
      cells[i * words + 1] = options.layout === 'rgb' ? 0 : 0xffff;
    }
    const label = JSON.stringify(options);
    const first = windows.renderDiff(cells);
    const reference = plain.renderDiff(cells);
    assert.equal(first.replace(`${ESC}[?7l`, '').replace(`${ESC}[?7h`, ''), reference, label);
    const lastRow = first.indexOf('efgh');
    assert.ok(first.indexOf(`${ESC}[?7l`) < lastRow && first.indexOf(`${ESC}[?7h`) > lastRow, `${label}: ${JSON.stringify(first)}`);
    cells[0] = 0x41;  // far from the corner: not a byte more
    assert.equal(windows.renderDiff(cells), plain.renderDiff(cells), label);
  }
  assert.throws(() => new Renderer(1, 1, { windowsConsole: 1 }), { code: 'BooleanExpected', message: /windowsConsole/ });
});
