'use strict';
// The timing half of the JavaScript comparison. bench/run.js starts it with
// standard output on /dev/null, so that `render` really writes each update
// (to a sink that costs only the system call), and reads the figures back as
// one JSON line on descriptor 3.
//
//   node timing-child.js time [native]   time every workload, print JSON on fd 3
//   node timing-child.js render-check    draw a few frames with native render
//                                        (on this process's standard output)
const fs = require('node:fs');
const path = require('node:path');
const { JsRenderer } = require('./js-renderer.js');
const { buildWorkloads } = require('./workloads.js');

const ROUNDS = 25;
const BATCH_NS = 15e6;
const CALIBRATE_NS = 4e6;
const WARMUP_BATCHES = 3;

// One loop per implementation and method, so that each call site only ever
// sees one receiver class and V8 keeps it monomorphic. `sink` keeps the
// results alive; each state walks its own renderer through the cycle.
function nativeDiff(s, n) {
  const { r, frames } = s;
  let { i, sink } = s;
  for (let j = 0; j < n; j++) {
    sink += r.renderDiff(frames[i]).length;
    if (++i === frames.length) i = 0;
  }
  s.i = i;
  s.sink = sink;
}

function jsDiff(s, n) {
  const { r, frames } = s;
  let { i, sink } = s;
  for (let j = 0; j < n; j++) {
    sink += r.renderDiff(frames[i]).length;
    if (++i === frames.length) i = 0;
  }
  s.i = i;
  s.sink = sink;
}

function nativeRender(s, n) {
  const { r, frames } = s;
  let { i } = s;
  for (let j = 0; j < n; j++) {
    r.render(frames[i]);
    if (++i === frames.length) i = 0;
  }
  s.i = i;
}

function jsRender(s, n) {
  const { r, frames } = s;
  let { i } = s;
  for (let j = 0; j < n; j++) {
    r.render(frames[i]);
    if (++i === frames.length) i = 0;
  }
  s.i = i;
}

function timeBatch(s, n) {
  const start = process.hrtime.bigint();
  s.run(s, n);
  return Number(process.hrtime.bigint() - start);
}

// Frames per batch so that a batch lasts about BATCH_NS; a multiple of the
// cycle length, so every batch draws the same mix of frames.
function calibrate(s) {
  const cycle = s.frames.length;
  let n = cycle;
  let elapsed = timeBatch(s, n);
  while (elapsed < CALIBRATE_NS) {
    n *= 4;
    elapsed = timeBatch(s, n);
  }
  return Math.max(cycle, Math.round((n * BATCH_NS) / elapsed / cycle) * cycle);
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function quartileSpread(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.round(q * (sorted.length - 1))];
  return (at(0.75) - at(0.25)) / median(values);
}

function makeStates(workload, Native) {
  const impls = [['js renderDiff', JsRenderer, jsDiff], ['js render', JsRenderer, jsRender]];
  if (Native) {
    impls.push(['native renderDiff', Native, nativeDiff], ['native render', Native, nativeRender]);
  }
  return impls.map(([name, Class, run]) => {
    const r = new Class(workload.width, workload.height);
    // The first draw after construction is a full one; it is not part of the cycle.
    r.renderDiff(workload.frames[0]);
    return { name, r, run, frames: workload.frames, i: 1 % workload.frames.length, sink: 0, samples: [] };
  });
}

function time(Native) {
  const workloads = buildWorkloads();
  const groups = workloads.map((w) => ({ w, states: makeStates(w, Native) }));
  // Warm-up: the first batches run before V8 has optimised the loops, so each
  // state runs a few untimed batches and is calibrated again once warm.
  for (const { states } of groups) {
    for (const s of states) {
      s.n = calibrate(s);
      for (let k = 0; k < WARMUP_BATCHES; k++) timeBatch(s, s.n);
      s.n = calibrate(s);
    }
  }
  // Interleaved: every round times each workload and implementation once, in
  // an order rotated from round to round, so drift and noise hit all alike.
  for (let round = 0; round < ROUNDS; round++) {
    for (const { states } of groups) {
      for (let k = 0; k < states.length; k++) {
        const s = states[(k + round) % states.length];
        s.samples.push(timeBatch(s, s.n) / s.n);
      }
    }
  }
  return groups.map(({ w, states }) => {
    const by = Object.fromEntries(states.map((s) => [s.name, s]));
    return {
      label: w.label,
      name: w.name,
      width: w.width,
      height: w.height,
      bytesPerFrame: averageUpdateBytes(w),
      results: Object.fromEntries(
        states.map((s) => [s.name, { ns: median(s.samples), spread: quartileSpread(s.samples), frames: s.n }]),
      ),
      ratios: Native
        ? {
            renderDiff: pairedRatio(by['js renderDiff'], by['native renderDiff']),
            render: pairedRatio(by['js render'], by['native render']),
          }
        : null,
    };
  });
}

// JavaScript time over native time, round by round, and the median of those:
// both batches of a round ran within a few tens of milliseconds of each
// other, so a slow spell of the machine (other processes) cancels out.
function pairedRatio(js, native) {
  return median(js.samples.map((t, round) => t / native.samples[round]));
}

// Mean update size over one cycle of steps, measured with the JS renderer.
function averageUpdateBytes(w) {
  const r = new JsRenderer(w.width, w.height);
  r.renderDiff(w.frames[0]);
  let bytes = 0;
  for (let k = 1; k <= w.frames.length; k++) {
    bytes += Buffer.byteLength(r.renderDiff(w.frames[k % w.frames.length]));
  }
  return bytes / w.frames.length;
}

function loadNative() {
  return require(path.join(__dirname, '..', '..', 'index.js')).Renderer;
}

function renderCheck() {
  const Native = loadNative();
  const w = buildWorkloads().find((x) => x.width === 80 && x.name === 'full redraw');
  const r = new Native(w.width, w.height);
  for (const frame of w.frames.slice(0, 3)) r.render(frame);
}

const [mode, withNative] = process.argv.slice(2);
if (mode === 'render-check') {
  renderCheck();
} else if (mode === 'time') {
  const report = time(withNative === 'native' ? loadNative() : null);
  fs.writeSync(3, JSON.stringify(report) + '\n');
} else {
  process.stderr.write('usage: node timing-child.js time [native] | render-check\n');
  process.exit(2);
}
