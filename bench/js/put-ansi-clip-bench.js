#!/usr/bin/env node
'use strict';
// putAnsi on text that runs past the buffer: a styled log whose lines are
// wider than the buffer and far more than its rows, and the same text as one
// line, into 80x24, size doubling from row to row. Clipped text is read for
// its escapes and otherwise skipped, so each doubling should cost about twice
// as much (the goal: at most 2.3 times); beside it, one charCodeAt pass over
// the same text, the floor of any reading of it. Medians over rounds.
//
//   node bench/js/put-ansi-clip-bench.js     (or as part of `npm run bench`)
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
process.env.CELLDELTA_NATIVE ||= path.join(root, 'build', 'Release', 'celldelta.node');

const { Renderer } = require(path.join(root, 'index.js'));
const { CellBuffer } = require(path.join(root, 'lib', 'cells', 'index.js'));
const { putAnsi } = require(path.join(root, 'lib', 'ansi', 'index.js'));
const { styledLog, styledRun } = require(path.join(root, 'tests', 'js', 'lib', 'styled-log.js'));

const WIDTH = 80;
const HEIGHT = 24;
const ROUNDS = 9;
const SIZES = [0.25, 0.5, 1, 2, 4, 8, 16].map((mb) => mb * 1024 * 1024);
const GOAL = 2.3;

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

function timeMs(work) {
  const times = [];
  for (let round = -2; round < ROUNDS; round++) {
    const start = process.hrtime.bigint();
    work();
    if (round >= 0) times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

// What reading every unit costs at the least; the sum keeps it from being
// optimised away.
let sink = 0;
function readEveryUnit(text) {
  let sum = 0;
  for (let i = 0; i < text.length; i++) sum += text.charCodeAt(i);
  sink ^= sum;
}

function run() {
  const renderer = new Renderer(WIDTH, HEIGHT, { layout: 'rgb' });
  const buffer = new CellBuffer(WIDTH, HEIGHT, { layout: 'rgb', renderer });
  const fmt = (n, digits) => n.toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: digits });
  console.log(`putAnsi on clipped text into ${WIDTH}×${HEIGHT}, medians of ${ROUNDS} rounds (one run)\n`);
  console.log('| text | size (MiB) | putAnsi (ms) | × the size before | one charCodeAt pass (ms) |');
  console.log('|---|---:|---:|---:|---:|');
  const misses = [];
  for (const [name, make] of [['log, lines wider than the buffer', styledLog], ['one line', styledRun]]) {
    let before = 0;
    for (const size of SIZES) {
      const text = make(size);
      const ms = timeMs(() => putAnsi(buffer, 0, 0, text));
      const floor = timeMs(() => readEveryUnit(text));
      const ratio = before > 0 ? ms / before : 0;
      if (ratio > GOAL) misses.push(`${name} at ${fmt(text.length / 2 ** 20, 2)} MiB: ×${fmt(ratio, 2)}`);
      console.log(`| ${name} | ${fmt(text.length / 2 ** 20, 2)} | ${fmt(ms, 2)} | ${before > 0 ? fmt(ratio, 2) : ''} | ${fmt(floor, 2)} |`);
      before = ms;
    }
  }
  console.log('');
  console.log(misses.length === 0 ? `meets: every doubling at most ×${GOAL}` : `MISSES ×${GOAL} per doubling: ${misses.join('; ')}`);
  return sink;
}

module.exports = { run };
if (require.main === module) run();
