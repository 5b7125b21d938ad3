'use strict';
// The WebAssembly build beside the native module and the pure-JavaScript
// renderer, on the 200x60 workloads, renderDiff and render (standard output
// on /dev/null), and the time it takes to load. One run; per-frame medians
// of interleaved batches, and ratios to the native time.
//   node bench/js/wasm-bench.js   (needs build/Release, and build-wasm/ or CELLDELTA_WASM_DIR)
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const ROUNDS = 15;
const BATCH_NS = 10e6;
// At most these times the native time; and never slower than JavaScript.
const TARGETS = { 'full redraw': 1.3, scroll: 1.5, 'sparse 1%': 2.5, idle: null };
const LOAD_TARGET_MS = 20;

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function childTiming() {
  const { JsRenderer } = require('./js-renderer.js');
  const { buildWorkloads } = require('./workloads.js');
  const native = require(path.join(root, 'build', 'Release', 'celldelta.node'));
  const wasm = require(path.join(root, 'index.js'));
  const impls = { js: JsRenderer, native: native.Renderer, wasm: wasm.Renderer };
  const loops = {
    renderDiff: (s, n) => {
      for (let j = 0; j < n; j++) {
        s.sink += s.r.renderDiff(s.frames[s.i]).length;
        if (++s.i === s.frames.length) s.i = 0;
      }
    },
    render: (s, n) => {
      for (let j = 0; j < n; j++) {
        s.r.render(s.frames[s.i]);
        if (++s.i === s.frames.length) s.i = 0;
      }
    },
  };
  const timeBatch = (s, n) => {
    const start = process.hrtime.bigint();
    s.loop(s, n);
    return Number(process.hrtime.bigint() - start);
  };
  const report = [];
  for (const w of buildWorkloads().filter((x) => x.width === 200)) {
    const states = [];
    for (const [method, loop] of Object.entries(loops)) {
      for (const [impl, Class] of Object.entries(impls)) {
        const r = new Class(w.width, w.height);
        r.renderDiff(w.frames[0]);
        const s = { impl, method, r, loop, frames: w.frames, i: 1 % w.frames.length, sink: 0, samples: [] };
        let n = w.frames.length;
        while (timeBatch(s, n) < BATCH_NS / 4) n *= 2;
        s.n = n * 2;
        timeBatch(s, s.n);
        states.push(s);
      }
    }
    for (let round = 0; round < ROUNDS; round++) {
      for (let k = 0; k < states.length; k++) {
        const s = states[(k + round) % states.length];
        s.samples.push(timeBatch(s, s.n) / s.n);
      }
    }
    report.push({ name: w.name, results: states.map((s) => ({ impl: s.impl, method: s.method, ns: median(s.samples), samples: s.samples })) });
  }
  fs.writeSync(3, JSON.stringify(report) + '\n');
}

// A fresh process each time: require of the package with CELLDELTA_WASM=1.
function loadTimes(runs = 9) {
  const script = `const t = performance.now(); require(${JSON.stringify(path.join(root, 'index.js'))}); process.stdout.write(String(performance.now() - t));`;
  const times = [];
  for (let k = 0; k < runs; k++) {
    const r = spawnSync(process.execPath, ['-e', script], { env: { ...process.env, CELLDELTA_WASM: '1' }, encoding: 'utf8' });
    times.push(Number(r.stdout));
  }
  return median(times);
}

function fmt(ns) {
  return ns >= 1e4 ? `${(ns / 1e3).toFixed(1)} us` : `${ns.toFixed(0)} ns`;
}

// What the benchmark times: this clone's build, not a prebuilt module left
// by packing.
process.env.CELLDELTA_WASM_DIR ||= path.join(root, 'build-wasm', 'Release');

async function run() {
  if (!fs.existsSync(path.join(process.env.CELLDELTA_WASM_DIR, 'celldelta.wasm'))) {
    console.log('(no WebAssembly build in build-wasm/; the WebAssembly benchmark is skipped: node scripts/build-wasm.js)');
    return;
  }
  const devNull = fs.openSync('/dev/null', 'w');
  const child = spawn(process.execPath, [__filename, 'child'], {
    stdio: ['ignore', devNull, 'inherit', 'pipe'],
    env: { ...process.env, CELLDELTA_WASM: '1' },
  });
  fs.closeSync(devNull);
  const chunks = [];
  child.stdio[3].on('data', (c) => chunks.push(c));
  const code = await new Promise((resolve) => child.on('close', resolve));
  if (code !== 0) throw new Error(`celldelta bench: the WebAssembly timing child exited with ${code}`);
  const report = JSON.parse(Buffer.concat(chunks).toString('utf8'));
  console.log(`WebAssembly build at 200x60 (Node.js ${process.version}): time per frame, median of ${ROUNDS} interleaved batches`);
  const rows = [['workload', 'method', 'js', 'native', 'wasm', 'wasm/native', 'js/wasm', 'target']];
  for (const { name, results } of report) {
    for (const method of ['renderDiff', 'render']) {
      const by = Object.fromEntries(results.filter((x) => x.method === method).map((x) => [x.impl, x]));
      // Round by round, so that a slow spell of the machine cancels out.
      const ratio = (a, b) => median(a.samples.map((t, k) => t / b.samples[k]));
      const wasmOverNative = ratio(by.wasm, by.native);
      const jsOverWasm = ratio(by.js, by.wasm);
      const limit = TARGETS[name];
      const met = (limit === null || wasmOverNative <= limit) && jsOverWasm >= 1;
      rows.push([name, method, fmt(by.js.ns), fmt(by.native.ns), fmt(by.wasm.ns), `${wasmOverNative.toFixed(2)}x`,
        `${jsOverWasm.toFixed(2)}x`, `${limit === null ? '' : `<=${limit}x, `}>=1x js: ${met ? 'met' : 'MISSED'}`]);
    }
  }
  const widths = rows[0].map((_, c) => Math.max(...rows.map((row) => row[c].length)));
  for (const row of rows) console.log(row.map((cell, c) => (c < 2 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('  '));
  const load = loadTimes();
  console.log(`load (require with CELLDELTA_WASM=1, fresh process, median of 9): ${load.toFixed(1)} ms, target <=${LOAD_TARGET_MS} ms: ${load <= LOAD_TARGET_MS ? 'met' : 'MISSED'}`);
}

if (process.argv[2] === 'child') childTiming();
else if (require.main === module) run();

module.exports = { run };
