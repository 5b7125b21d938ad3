#!/usr/bin/env node
'use strict';
// The benchmark behind `npm run bench`, in five parts:
//   1. the native Google Benchmark binary (<build dir>/celldelta_bench, build
//      dir from CELLDELTA_BUILD_DIR or build/), its table passed through;
//      arguments given to this script go to it, else a short minimum time;
//   2. the module's `renderDiff` and `render` against the pure-JavaScript
//      renderer in bench/js, on three grid sizes and four workloads, after a
//      check that both produce the same bytes for every workload (and that
//      the JavaScript renderer passes bench/js/selfcheck.js); timed under
//      this Node.js and then under each other version that
//      bench/js/other-nodes.js finds;
//   3. the rgb layout beside the basic layout on the 200x60 workloads, with
//      `renderDiff` and `render` (bench/js/layouts-bench.js);
//   4. celldelta/cells filling a frame with put, beside render() of it
//      (bench/js/cells-bench.js).
//   5. celldelta/input decoding pastes, mouse reports and keys (bench/js/input-bench.js).
//   6. bytes per frame of the default and the compact encoder beside ncurses,
//      with @xterm/headless parse times (bench/js/compact-bench.js).
//   7. celldelta/ansi: Ink apps through the terminal writer beside Ink alone
//      and beside an emulator as the screen model, and putAnsi's speed
//      (bench/js/ansi-bench.js).
//   8. the WebAssembly build beside the native module and the JavaScript
//      renderer at 200x60, and its load time (bench/js/wasm-bench.js; needs
//      build-wasm/, made by scripts/build-wasm.js).
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { JsRenderer } = require('./js/js-renderer.js');
const { buildWorkloads } = require('./js/workloads.js');
const { otherNodes } = require('./js/other-nodes.js');
const { runInputBenchmarks } = require('./js/input-bench.js');

const root = path.resolve(__dirname, '..');
// What `npm run bench` has just built, not a prebuilt binary that the package
// entry would prefer (the timing children inherit this).
process.env.CELLDELTA_NATIVE ||= path.join(root, 'build', 'Release', 'celldelta.node');
const child = path.join(__dirname, 'js', 'timing-child.js');

function runNativeBenchmarks() {
  const buildDir = process.env.CELLDELTA_BUILD_DIR || path.join(root, 'build');
  const binary = path.join(buildDir, 'celldelta_bench');
  if (!fs.existsSync(binary)) {
    console.log(`(no native benchmark binary at ${binary}; skipped)\n`);
    return;
  }
  const extra = process.argv.slice(2);
  const args = extra.length ? extra : ['--benchmark_min_time=0.1'];
  console.log(`Native benchmarks: ${binary} ${args.join(' ')}\n`);
  const result = spawnSync(binary, args, { stdio: 'inherit' });
  if (result.error || result.status !== 0) {
    console.error(`celldelta bench: ${binary} failed (${result.error?.message ?? `exit ${result.status}`})`);
    process.exit(1);
  }
  console.log('');
}

function loadNative() {
  try {
    return { Native: require(path.join(root, 'index.js')).Renderer };
  } catch (error) {
    return { error };
  }
}

function printable(bytes) {
  return JSON.stringify(bytes.toString('utf8')).slice(1, -1);
}

function describeMismatch(label, step, nativeOut, jsOut) {
  const a = Buffer.from(nativeOut, 'utf8');
  const b = Buffer.from(jsOut, 'utf8');
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) at++;
  const from = Math.max(0, at - 40);
  return [
    `celldelta bench: native renderDiff and the JavaScript renderer disagree on "${label}", ${step}.`,
    `  native ${a.length} bytes, JavaScript ${b.length} bytes; first difference at byte ${at}:`,
    `  native: ...${printable(a.subarray(from, at + 40))}`,
    `  js:     ...${printable(b.subarray(from, at + 40))}`,
  ].join('\n');
}

// Both renderers from fresh through the first draw, two whole cycles, and the
// same again at another row offset after a resize; any differing byte aborts.
function checkIdentical(Native, workloads) {
  for (const w of workloads) {
    const native = new Native(w.width, w.height);
    const js = new JsRenderer(w.width, w.height);
    const steps = 2 * w.frames.length + 1;
    for (const offset of [0, 3]) {
      native.setRowOffset(offset);
      js.setRowOffset(offset);
      for (let k = 0; k < steps; k++) {
        const frame = w.frames[k % w.frames.length];
        const a = native.renderDiff(frame);
        const b = js.renderDiff(frame);
        if (a !== b) {
          console.error(describeMismatch(w.label, `row offset ${offset}, frame ${k}`, a, b));
          process.exit(1);
        }
      }
      native.resize(w.width, w.height);
      js.resize(w.width, w.height);
    }
  }
}

// native render must write exactly what renderDiff returns.
function checkRender(workloads, node) {
  const w = workloads.find((x) => x.width === 80 && x.name === 'full redraw');
  const result = spawnSync(node, [child, 'render-check'], { encoding: 'buffer', maxBuffer: 1 << 26 });
  if (result.status !== 0) {
    console.error(`celldelta bench: the render check failed:\n${result.stderr}`);
    process.exit(1);
  }
  const js = new JsRenderer(w.width, w.height);
  const expected = Buffer.from(w.frames.slice(0, 3).map((f) => js.renderDiff(f)).join(''), 'utf8');
  if (!result.stdout.equals(expected)) {
    console.error(describeMismatch(w.label, 'native render on standard output, frames 0-2', result.stdout.toString('utf8'), expected.toString('utf8')));
    process.exit(1);
  }
}

// Runs the timing child with standard output on /dev/null; its figures come
// back as JSON on descriptor 3.
function timeInChild(withNative, node) {
  const devNull = fs.openSync('/dev/null', 'w');
  const args = [child, 'time'].concat(withNative ? ['native'] : []);
  const proc = spawn(node, args, { stdio: ['ignore', devNull, 'inherit', 'pipe'] });
  fs.closeSync(devNull);
  const chunks = [];
  proc.stdio[3].on('data', (c) => chunks.push(c));
  return new Promise((resolve, reject) => {
    proc.on('error', reject);
    proc.on('close', (code, signal) => {
      if (code !== 0) return reject(new Error(`timing child exited with ${signal ?? code}`));
      resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')));
    });
  });
}

// The goals set for the module, as minimum ratios (null: none): renderDiff
// on Node.js 20, whose string making is the slowest, and render everywhere.
function goalsFor(name, width, nodeMajor) {
  const diffGoals = { 'full redraw': 2.5, scroll: 4, 'sparse 1%': 6, idle: 1 };
  const renderGoals = { 'full redraw': 3.7, scroll: 5.5, 'sparse 1%': 8, idle: 1 };
  const diffSized = width === 200 || (width === 80 && name === 'idle');
  return {
    renderDiff: nodeMajor === 20 && diffSized ? diffGoals[name] : null,
    render: width >= 200 ? renderGoals[name] : null,
  };
}

function fmtNs(ns) {
  if (ns === undefined) return '-';
  if (ns >= 1e6) return `${(ns / 1e6).toFixed(2)} ms`;
  if (ns >= 1e4) return `${(ns / 1e3).toFixed(1)} us`;
  return `${ns.toFixed(0)} ns`;
}

function fmtBytes(b) {
  return b >= 1024 ? `${(b / 1024).toFixed(1)} KiB` : `${b.toFixed(0)} B`;
}

function printTable(report, withNative, nodeMajor) {
  const head = ['workload', 'update', 'js diff', 'native diff', 'ratio', 'js render', 'native render', 'ratio', 'goal', 'noise'];
  const rows = [head];
  const misses = [];
  for (const g of report) {
    const r = g.results;
    const jd = r['js renderDiff'].ns;
    const jr = r['js render'].ns;
    const nd = r['native renderDiff']?.ns;
    const nr = r['native render']?.ns;
    const diffRatio = g.ratios?.renderDiff;
    const renderRatio = g.ratios?.render;
    const goals = goalsFor(g.name, g.width, nodeMajor);
    const goalTexts = [];
    for (const [method, ratio] of [['renderDiff', diffRatio], ['render', renderRatio]]) {
      const goal = goals[method];
      if (!withNative || goal === null) continue;
      const met = ratio >= goal;
      goalTexts.push(`${method === 'render' ? 'render' : 'diff'} >=${goal}x ${met ? 'met' : 'MISSED'}`);
      if (!met) misses.push(`${g.label} ${method}: ${ratio.toFixed(2)}x < ${goal}x`);
    }
    const goalText = goalTexts.join(', ');
    const noise = Math.max(...Object.values(r).map((x) => x.spread));
    rows.push([
      g.label,
      fmtBytes(g.bytesPerFrame),
      fmtNs(jd),
      fmtNs(nd),
      withNative ? `${diffRatio.toFixed(2)}x` : '-',
      fmtNs(jr),
      fmtNs(nr),
      withNative ? `${renderRatio.toFixed(2)}x` : '-',
      goalText,
      `${(100 * noise).toFixed(1)}%`,
    ]);
  }
  const widths = head.map((_, c) => Math.max(...rows.map((row) => row[c].length)));
  const line = (row) => row.map((cell, c) => (c === 0 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('  ');
  console.log(line(rows[0]));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const row of rows.slice(1)) console.log(line(row));
  console.log('');
  console.log('Time per frame: median of the batches. ratio: JavaScript time / native time (above 1: native faster),');
  console.log('  the median of the per-round ratios of batches timed side by side. goal: diff on the renderDiff ratio, render on the render one.');
  console.log('update = mean update size per frame; noise = largest interquartile range of the four, relative to its median.');
  console.log('render writes to /dev/null (js render: the same encoder, its Buffer written with fs.writeSync).');
  if (misses.length) console.log(`Goals missed: ${misses.join('; ')}`);
}

// The JavaScript baseline against the exact strings it must produce.
function checkBaseline() {
  const result = spawnSync(process.execPath, [path.join(__dirname, 'js', 'selfcheck.js')], { encoding: 'utf8' });
  if (result.status !== 0) {
    console.error(`celldelta bench: the JavaScript renderer fails its self-check:\n${result.stderr}`);
    process.exit(1);
  }
}

async function main() {
  runNativeBenchmarks();
  checkBaseline();
  const workloads = buildWorkloads();
  const { Native, error } = loadNative();
  const nodes = [{ binary: process.execPath, version: process.version }].concat(Native ? otherNodes() : []);
  if (Native) {
    checkIdentical(Native, workloads);
    for (const node of nodes) checkRender(workloads, node.binary);
    console.log('JavaScript comparison: native renderDiff output is byte-identical to the JavaScript renderer on every workload.\n');
  } else {
    console.log(`JavaScript comparison without the native module (index.js did not load: ${error.message.split('\n')[0]})\n`);
  }
  // One version after the other, so that they do not compete for the machine.
  for (const node of nodes) {
    console.log(`Node.js ${node.version} (${node.binary})\n`);
    const report = await timeInChild(Boolean(Native), node.binary);
    printTable(report, Boolean(Native), Number(node.version.slice(1).split('.')[0]));
    console.log('');
  }
  if (Native) {
    await require('./js/layouts-bench.js').run();
    await require('./js/cells-bench.js').run();
    console.log('');
    await require('./js/wasm-bench.js').run();
  }
  console.log('');
  runInputBenchmarks();
  if (Native) {
    console.log('');
    require('./js/compact-bench.js').main();
    console.log('');
    await require('./js/ansi-bench.js').run();
  }
  if (!Native) process.exitCode = 1;
}

main().catch((error) => {
  console.error(`celldelta bench: ${error.message}`);
  process.exit(1);
});
