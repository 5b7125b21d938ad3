'use strict';
// Bytes on the wire at 200x60: the module's default encoder, its compact
// encoder (fullWidth, so that it may scroll) and ncurses (touchwin +
// wnoutrefresh + doupdate, bench/peer/ncurses_peer.c) on the same frames,
// with the time the module takes to make each update and the time
// @xterm/headless takes to parse it. Medians over the frames of each
// workload, after the first full draw.
//
//   node bench/js/compact-bench.js [--repeat N]
//
// The ncurses peer is compiled here (cc, libncurses-dev) into the build
// directory; without it the ncurses column reads "-".
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { performance } = require('node:perf_hooks');
const { Terminal } = require('@xterm/headless');
const { buildWorkloads, makeRandom, textLine } = require('./workloads.js');

const root = path.resolve(__dirname, '..', '..');
const { Renderer } = require(path.join(root, 'index.js'));
const [WIDTH, HEIGHT] = [200, 60];
const repeatAt = process.argv.indexOf('--repeat');
const REPEAT = repeatAt < 0 ? 5 : Number(process.argv[repeatAt + 1]);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// A text view in which one letter more is typed into the bottom row per frame.
function typingFrames(base) {
  const frames = [base];
  for (let k = 0; k < 16; k++) {
    const next = frames[frames.length - 1].slice();
    const i = (HEIGHT - 1) * WIDTH + 10 + k;
    next[2 * i] = 0x61 + (k % 26);
    next[2 * i + 1] = 0x0000ffff;
    frames.push(next);
  }
  return frames;
}

// A log view over a document of distinct lines, moving on by one line per
// frame.
function logFrames() {
  const rnd = makeRandom(42);
  const lines = [];
  for (let n = 0; n < HEIGHT + 16; n++) lines.push(textLine(WIDTH, 1000 + n, rnd));
  const frames = [];
  for (let k = 0; k <= 16; k++) {
    const cells = new Uint32Array(2 * WIDTH * HEIGHT);
    for (let y = 0; y < HEIGHT; y++) cells.set(lines[k + y], 2 * y * WIDTH);
    frames.push(cells);
  }
  return frames;
}

// Each workload as the sequence of frames drawn: the first is the full draw
// that is not counted.
function sequences() {
  const at = (name) => buildWorkloads().find((w) => w.width === WIDTH && w.height === HEIGHT && w.name === name).frames;
  const cycle = (frames) => [...frames, frames[0]];
  const idle = at('idle')[0];
  return [
    ['full redraw', cycle(at('full redraw'))],
    ['1% of cells changed', cycle(at('sparse 1%'))],
    ['log view scrolling one line', logFrames()],
    ['one letter typed', typingFrames(idle)],
    ['unchanged', [idle, idle, idle, idle]],
  ];
}

function peerBinary() {
  const buildDir = process.env.CELLDELTA_BUILD_DIR || path.join(root, 'build');
  const binary = path.join(buildDir, 'ncurses_peer');
  const source = path.join(root, 'bench', 'peer', 'ncurses_peer.c');
  if (fs.existsSync(binary) && fs.statSync(binary).mtimeMs >= fs.statSync(source).mtimeMs) return binary;
  fs.mkdirSync(buildDir, { recursive: true });
  const cc = spawnSync('cc', ['-O2', '-o', binary, source, '-lncursesw'], { encoding: 'utf8' });
  if (cc.status !== 0) {
    console.error(`(no ncurses peer: ${cc.error?.message ?? cc.stderr.trim().split('\n')[0]}; install libncurses-dev)`);
    return null;
  }
  return binary;
}

// The bytes ncurses sends for each frame after the first.
function ncursesBytes(binary, frames) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-peer-')), 'frames');
  const header = new Uint32Array([WIDTH, HEIGHT, frames.length]);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(header.buffer), ...frames.map((f) => Buffer.from(f.buffer, f.byteOffset, f.byteLength))]));
  const run = spawnSync(binary, [file], { encoding: 'utf8', env: { ...process.env, TERM: 'xterm-256color' } });
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  if (run.status !== 0) throw new Error(`ncurses peer failed: ${run.stderr}`);
  return run.stdout.trim().split('\n').map(Number).slice(1);
}

// Updates of one renderer over the frames, REPEAT times round, with the
// time each renderDiff took.
function moduleUpdates(options, frames) {
  const renderer = new Renderer(WIDTH, HEIGHT, options);
  renderer.renderDiff(frames[0]);
  const updates = [];
  const times = [];
  for (let r = 0; r < REPEAT; r++) {
    for (let k = 1; k < frames.length; k++) {
      const start = performance.now();
      const update = renderer.renderDiff(frames[k]);
      times.push(performance.now() - start);
      if (r === 0) updates.push(update);
    }
    if (r + 1 < REPEAT) renderer.renderDiff(frames[0]);
  }
  return { updates, encodeUs: 1000 * median(times) };
}

// The time @xterm/headless takes to parse each update, on a terminal that
// was given the updates before it.
function parseTimeUs(first, updates) {
  const term = new Terminal({ cols: WIDTH, rows: HEIGHT, allowProposedApi: true, scrollback: 0 });
  const writeSync = (data) => term._core._writeBuffer.writeSync(data);
  writeSync(first);
  const times = [];
  // The first rounds warm the parser up and are not counted.
  for (let r = 0; r < REPEAT + 3; r++) {
    for (const update of updates) {
      const start = performance.now();
      writeSync(update);
      if (r >= 3) times.push(performance.now() - start);
    }
  }
  term.dispose();
  return 1000 * median(times);
}

function firstUpdate(options, frame) {
  return new Renderer(WIDTH, HEIGHT, options).renderDiff(frame);
}

function main() {
  const peer = peerBinary();
  const rows = [];
  for (const [name, frames] of sequences()) {
    const basic = moduleUpdates({}, frames);
    const compactOptions = { compact: true, fullWidth: true };
    const compact = moduleUpdates(compactOptions, frames);
    const bytes = (updates) => median(updates.map((u) => Buffer.byteLength(u)));
    rows.push({
      name,
      basic: bytes(basic.updates),
      compact: bytes(compact.updates),
      ncurses: peer ? median(ncursesBytes(peer, frames)) : null,
      basicEncodeUs: basic.encodeUs,
      compactEncodeUs: compact.encodeUs,
      basicParseUs: parseTimeUs(firstUpdate({}, frames[0]), basic.updates),
      compactParseUs: parseTimeUs(firstUpdate(compactOptions, frames[0]), compact.updates),
    });
  }
  const fmt = (n) => (n === null ? '-' : Math.round(n).toLocaleString('en-US'));
  const us = (n) => n.toFixed(1);
  console.log(`Bytes per frame at ${WIDTH}x${HEIGHT} (medians; renderDiff and @xterm/headless parse time in µs)\n`);
  console.log('| workload | basic | compact | ncurses | compact / basic | encode basic | encode compact | parse basic | parse compact |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|');
  for (const r of rows) {
    const ratio = r.basic === 0 ? '-' : (r.compact / r.basic).toFixed(2);
    console.log(`| ${r.name} | ${fmt(r.basic)} | ${fmt(r.compact)} | ${fmt(r.ncurses)} | ${ratio} | ${us(r.basicEncodeUs)} | ${us(r.compactEncodeUs)} | ${us(r.basicParseUs)} | ${us(r.compactParseUs)} |`);
  }
}

if (require.main === module) main();

module.exports = { main };
