'use strict';
// The rgb layout beside the basic layout, through the module's JavaScript
// interface: the 200x60 workloads of workloads.js (idle, full redraw, sparse,
// scroll), each drawn by a basic renderer and by an rgb one from frames of
// the same shape (the same characters, attributes and changed cells, with
// every palette colour turned into a 24-bit colour of its own), with
// `renderDiff` and with `render`, interleaved round by round in one process.
// The ratios are rgb time over basic time per round, medians; the goal is at
// most 1.5x on the full redraw.
//
//   require('./layouts-bench.js').run()   from bench/run.js: starts the timing
//                                         child and prints the table
//   node layouts-bench.js child           the child: standard output on
//                                         /dev/null, figures as JSON on fd 3
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { buildWorkloads } = require('./workloads.js');

const WIDTH = 200;
const HEIGHT = 60;
const ROUNDS = 25;
const BATCH_NS = 10e6;
const GOAL = { name: 'full redraw', ratio: 1.5 };

const RGB = 0x02000000;
const ATTRIBUTES = 0xff0000;
const DEFAULT_INDEX = 255;

// 255 distinct 24-bit colours, one for each palette index, always the same:
// a basic cell and its rgb form then change together.
function colourTable() {
  let a = 0x5eed;
  const seen = new Set();
  const table = [];
  while (table.length < DEFAULT_INDEX) {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    const colour = ((t ^ (t >>> 14)) >>> 8) & 0xffffff;
    if (seen.has(colour)) continue;
    seen.add(colour);
    table.push((RGB | colour) >>> 0);
  }
  return table;
}

const COLOURS = colourTable();

function colourWord(index) {
  return index === DEFAULT_INDEX ? 0 : COLOURS[index];
}

// A basic frame in the rgb layout: [code point, attributes, fg, bg] per cell.
function toRgb(basic) {
  const cells = basic.length / 2;
  const rgb = new Uint32Array(4 * cells);
  for (let i = 0; i < cells; i++) {
    const style = basic[2 * i + 1];
    rgb[4 * i] = basic[2 * i];
    rgb[4 * i + 1] = style & ATTRIBUTES;
    rgb[4 * i + 2] = colourWord(style & 0xff);
    rgb[4 * i + 3] = colourWord((style >>> 8) & 0xff);
  }
  return rgb;
}

// Whether every step of the cycle changes the same cells in both layouts.
function sameShape(basicFrames, rgbFrames) {
  const cells = basicFrames[0].length / 2;
  for (let k = 0; k < basicFrames.length; k++) {
    const [a, b] = [basicFrames[k], basicFrames[(k + 1) % basicFrames.length]];
    const [c, d] = [rgbFrames[k], rgbFrames[(k + 1) % rgbFrames.length]];
    for (let i = 0; i < cells; i++) {
      const basicChanged = a[2 * i] !== b[2 * i] || a[2 * i + 1] !== b[2 * i + 1];
      let rgbChanged = false;
      for (let w = 0; w < 4; w++) rgbChanged ||= c[4 * i + w] !== d[4 * i + w];
      if (basicChanged !== rgbChanged) return false;
    }
  }
  return true;
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// One loop per method, each state walking its own renderer through the cycle.
function diffs(s, n) {
  const { r, frames } = s;
  let { i, sink } = s;
  for (let j = 0; j < n; j++) {
    sink += r.renderDiff(frames[i]).length;
    if (++i === frames.length) i = 0;
  }
  s.i = i;
  s.sink = sink;
}

function renders(s, n) {
  const { r, frames } = s;
  let { i } = s;
  for (let j = 0; j < n; j++) {
    r.render(frames[i]);
    if (++i === frames.length) i = 0;
  }
  s.i = i;
}

// Nanoseconds per frame over a batch of n frames.
function timeBatch(s, n) {
  const start = process.hrtime.bigint();
  s.run(s, n);
  return Number(process.hrtime.bigint() - start) / n;
}

// Frames per batch for about BATCH_NS, a multiple of the cycle length.
function calibrate(s) {
  const cycle = s.frames.length;
  let n = cycle;
  while (timeBatch(s, n) * n < BATCH_NS / 4) n *= 2;
  return Math.max(cycle, Math.round(BATCH_NS / timeBatch(s, n) / cycle) * cycle);
}

// Mean update bytes per step of the cycle.
function updateBytes(Renderer, options, frames) {
  const r = new Renderer(WIDTH, HEIGHT, options);
  r.renderDiff(frames[0]);
  let bytes = 0;
  for (let k = 1; k <= frames.length; k++) bytes += Buffer.byteLength(r.renderDiff(frames[k % frames.length]));
  return bytes / frames.length;
}

function child() {
  const { Renderer } = require(path.join(__dirname, '..', '..', 'index.js'));
  const workloads = buildWorkloads().filter((w) => w.width === WIDTH && w.height === HEIGHT);
  const states = [];
  const report = [];
  for (const w of workloads) {
    const layouts = { basic: w.frames, rgb: w.frames.map(toRgb) };
    if (!sameShape(layouts.basic, layouts.rgb)) throw new Error(`${w.name}: the rgb frames change other cells than the basic ones`);
    const entry = { name: w.name, bytes: {}, samples: {} };
    for (const [layout, frames] of Object.entries(layouts)) {
      const options = { layout, colors: 'truecolor' };
      entry.bytes[layout] = updateBytes(Renderer, options, frames);
      for (const [method, run] of [['renderDiff', diffs], ['render', renders]]) {
        const r = new Renderer(WIDTH, HEIGHT, options);
        // The first draw after construction is a full one; it is not part of the cycle.
        r.renderDiff(frames[0]);
        const samples = [];
        entry.samples[`${layout} ${method}`] = samples;
        states.push({ r, run, frames, i: 1 % frames.length, sink: 0, samples });
      }
    }
    report.push(entry);
  }
  for (const s of states) {
    s.n = calibrate(s);
    timeBatch(s, s.n);
    s.n = calibrate(s);
  }
  // Every round times each state once, in an order rotated from round to
  // round, so that a slow spell of the machine hits both layouts alike.
  for (let round = 0; round < ROUNDS; round++) {
    for (let k = 0; k < states.length; k++) {
      const s = states[(k + round) % states.length];
      s.samples.push(timeBatch(s, s.n));
    }
  }
  const result = report.map(({ name, bytes, samples }) => {
    const figures = { name, bytes };
    for (const method of ['renderDiff', 'render']) {
      const basic = samples[`basic ${method}`];
      const rgb = samples[`rgb ${method}`];
      figures[method] = { basic: median(basic), rgb: median(rgb), ratio: median(rgb.map((t, round) => t / basic[round])) };
    }
    return figures;
  });
  fs.writeSync(3, `${JSON.stringify(result)}\n`);
}

function runChild() {
  const devNull = fs.openSync('/dev/null', 'w');
  const proc = spawn(process.execPath, [__filename, 'child'], { stdio: ['ignore', devNull, 'inherit', 'pipe'] });
  fs.closeSync(devNull);
  const chunks = [];
  proc.stdio[3].on('data', (chunk) => chunks.push(chunk));
  return new Promise((resolve, reject) => {
    proc.on('error', reject);
    proc.on('close', (code, signal) => {
      if (code !== 0) return reject(new Error(`layouts benchmark child exited with ${signal ?? code}`));
      resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')));
    });
  });
}

function fmtTime(ns) {
  return ns >= 1e4 ? `${(ns / 1e3).toFixed(1)} us` : `${ns.toFixed(0)} ns`;
}

function fmtBytes(b) {
  return b >= 1024 ? `${(b / 1024).toFixed(1)} KiB` : `${b.toFixed(0)} B`;
}

async function run() {
  const result = await runChild();
  console.log(`\nThe rgb layout (24-bit colours) beside the basic layout, ${WIDTH}x${HEIGHT}, frames of the same shape`);
  const head = ['workload', 'basic update', 'rgb update', 'basic diff', 'rgb diff', 'rgb/basic', 'basic render', 'rgb render', 'rgb/basic', 'goal'];
  const rows = [head];
  const misses = [];
  for (const { name, bytes, renderDiff, render } of result) {
    let goal = '';
    if (name === GOAL.name) {
      const met = renderDiff.ratio <= GOAL.ratio && render.ratio <= GOAL.ratio;
      goal = `<=${GOAL.ratio}x ${met ? 'met' : 'MISSED'}`;
      if (!met) misses.push(`${name}: diff ${renderDiff.ratio.toFixed(2)}x, render ${render.ratio.toFixed(2)}x`);
    }
    rows.push([name, fmtBytes(bytes.basic), fmtBytes(bytes.rgb), fmtTime(renderDiff.basic), fmtTime(renderDiff.rgb),
      `${renderDiff.ratio.toFixed(2)}x`, fmtTime(render.basic), fmtTime(render.rgb), `${render.ratio.toFixed(2)}x`, goal]);
  }
  const widths = head.map((_, c) => Math.max(...rows.map((row) => row[c].length)));
  const line = (row) => row.map((cell, c) => (c === 0 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('  ');
  console.log(line(rows[0]));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const row of rows.slice(1)) console.log(line(row));
  console.log('Time per frame: median of the batches; rgb/basic: the median of the per-round ratios. render writes to /dev/null.');
  if (misses.length) console.log(`Goals missed: ${misses.join('; ')}`);
  return misses.length === 0;
}

if (require.main === module && process.argv[2] === 'child') child();

module.exports = { run };
