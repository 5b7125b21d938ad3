'use strict';
// Grapheme clusters whose width terminals disagree on, judged under both
// readings: the emulator's own (which draws Thai กำ and Devanagari कि, क्ष in
// two columns and ❤️, 1️⃣ in one) and the renderer's count (the same updates
// with each cluster's text replaced by a stand-in of exactly the counted
// width). Under either, every cell that is not a cluster shows what the frame
// says, and the text right of the grid is never touched.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('./lib/native.js');
const { WIDE_CONTINUATION, randomSource } = require('./lib/frames.js');
const { emulator, write } = require('./lib/screen.js');

// [text, the columns the renderer counts, the emulator's own columns]
const CLUSTERS = [
  ['\u0e01\u0e33', 1, 2],
  ['\u0915\u093f', 1, 2],
  ['\u0915\u094d\u0937', 1, 2],
  ['\u2764\ufe0f', 2, 1],
  ['1\ufe0f\u20e3', 2, 1],
  ['\u{1f469}\u200d\u{1f4bb}', 2, 2],
  ['\u{1f1ef}\u{1f1f5}', 2, 2],
  ['e\u0301', 1, 1],
];
// Stand-ins of the counted width, drawn the same by every terminal.
const STAND_IN = { 1: 'Q', 2: '\u4e2d' };

const WIDTH = 12;
const HEIGHT = 3;
const SENTINEL = 'SENTINEL';

function randomFrame(rng) {
  const cells = new Uint32Array(4 * WIDTH * HEIGHT);
  const clusterAt = new Map();
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH;) {
      const i = y * WIDTH + x;
      const pick = rng.int(0, 2 * CLUSTERS.length);
      const cluster = CLUSTERS[pick];
      if (cluster && x + cluster[1] <= WIDTH) {
        cells[4 * i] = pick;  // replaced by the cluster word below
        clusterAt.set(i, cluster);
        if (cluster[1] === 2) cells[4 * (i + 1)] = WIDE_CONTINUATION;
        x += cluster[1];
      } else {
        cells[4 * i] = 97 + rng.int(0, 25);
        x += 1;
      }
    }
  }
  return { cells, clusterAt };
}

// The cells that are no cluster and what each must show.
function expectedLetters(cells, clusterAt) {
  const letters = [];
  for (let i = 0; i < WIDTH * HEIGHT; i++) {
    if (clusterAt.has(i) || cells[4 * i] === WIDE_CONTINUATION) continue;
    letters.push([i % WIDTH, Math.floor(i / WIDTH), String.fromCharCode(cells[4 * i])]);
  }
  return letters;
}

function mismatches(term, letters) {
  const found = [];
  const buffer = term.buffer.active;
  for (const [x, y, letter] of letters) {
    const chars = buffer.getLine(y).getCell(x).getChars();
    if (chars !== letter) found.push(`(${x}, ${y}) shows ${JSON.stringify(chars)}, not ${letter}`);
  }
  for (let y = 0; y < HEIGHT; y++) {
    const line = buffer.getLine(y);
    let right = '';
    for (let x = WIDTH + 2; x < WIDTH + 2 + SENTINEL.length; x++) right += line.getCell(x).getChars();
    if (right !== SENTINEL) found.push(`row ${y} right of the grid: ${JSON.stringify(right)}`);
  }
  return found;
}

const asCounted = (update) => CLUSTERS.reduce((text, [cluster, counted]) => text.split(cluster).join(STAND_IN[counted]), update);

test('the emulator draws the clusters as the table says, so both readings are tried', async () => {
  const term = emulator({ cols: 20, rows: 1 });
  for (const [text, , drawn] of CLUSTERS) {
    await write(term, `\x1b[H\x1b[2K${text}`);
    assert.equal(term.buffer.active.cursorX, drawn, JSON.stringify(text));
  }
  term.dispose();
});

test('cells next to clusters are right however wide a terminal draws the clusters', async (t) => {
  for (const compact of [false, true]) {
    await t.test(compact ? 'compact' : 'default', async () => {
      const rng = randomSource(compact ? 41 : 40);
      const r = new Renderer(WIDTH, HEIGHT, { layout: 'rgb', compact });
      const words = CLUSTERS.map(([text]) => r.grapheme(text));
      const own = emulator({ cols: WIDTH + 2 + SENTINEL.length, rows: HEIGHT });
      const counted = emulator({ cols: WIDTH + 2 + SENTINEL.length, rows: HEIGHT });
      for (const term of [own, counted]) {
        for (let y = 0; y < HEIGHT; y++) await write(term, `\x1b[${y + 1};${WIDTH + 3}H${SENTINEL}`);
      }
      let { cells, clusterAt } = randomFrame(rng);
      for (let step = 0; step < 60; step++) {
        for (const [i, cluster] of clusterAt) cells[4 * i] = words[CLUSTERS.indexOf(cluster)];
        const update = r.renderDiff(cells);
        await write(own, update);
        await write(counted, asCounted(update));
        const letters = expectedLetters(cells, clusterAt);
        assert.deepEqual(mismatches(own, letters).slice(0, 3), [], `step ${step}, the emulator's widths`);
        assert.deepEqual(mismatches(counted, letters).slice(0, 3), [], `step ${step}, the counted widths`);
        // Next, row by row: made again, or the same places with some letters
        // changed, or with each cluster swapped for another of its width, so
        // that unchanged neighbours meet changed clusters and the other way
        // round.
        const next = randomFrame(rng);
        for (let y = 0; y < HEIGHT; y++) {
          const how = rng.next();
          if (how < 0.3) continue;
          const row = [4 * y * WIDTH, 4 * (y + 1) * WIDTH];
          next.cells.set(cells.subarray(...row), row[0]);
          for (const key of [...next.clusterAt.keys()]) if (Math.floor(key / WIDTH) === y) next.clusterAt.delete(key);
          for (const [i, cluster] of clusterAt) {
            if (Math.floor(i / WIDTH) !== y) continue;
            const same = CLUSTERS.filter((other) => other[1] === cluster[1]);
            next.clusterAt.set(i, how < 0.65 ? cluster : same[rng.int(0, same.length - 1)]);
          }
          if (how >= 0.65) continue;
          for (let x = 0; x < WIDTH; x++) {
            const i = y * WIDTH + x;
            const word = next.cells[4 * i];
            if (!next.clusterAt.has(i) && word !== WIDE_CONTINUATION && rng.next() < 0.5) next.cells[4 * i] = 97 + rng.int(0, 25);
          }
        }
        ({ cells, clusterAt } = next);
      }
      own.dispose();
      counted.dispose();
    });
  }
});
