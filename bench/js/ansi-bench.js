#!/usr/bin/env node
'use strict';
// celldelta/ansi beside the ways a string-frame app reaches a terminal today:
// Ink 8 straight to the terminal (default and incrementalRendering), the
// terminal writer, and the same pipeline with @xterm/headless as the screen
// model (the emulator parses the frame, its screen is read back into rgb
// cells and diffed by the same renderer). Bytes per frame and CPU per frame
// on the same recorded frames, in one run; then putAnsi's speed on SGR-heavy
// text. Medians over rounds.
//
//   node bench/js/ansi-bench.js        (or as part of `npm run bench`)
const path = require('node:path');
const { EventEmitter } = require('node:events');
const { PassThrough } = require('node:stream');

const root = path.resolve(__dirname, '..', '..');
process.env.CELLDELTA_NATIVE ||= path.join(root, 'build', 'Release', 'celldelta.node');
process.env.FORCE_COLOR = '3';

const { Renderer } = require(path.join(root, 'index.js'));
const { CellBuffer } = require(path.join(root, 'lib', 'cells', 'index.js'));
const { putAnsi, createTerminalWriter } = require(path.join(root, 'lib', 'ansi', 'index.js'));
const { Terminal } = require('@xterm/headless');
const { apps } = require(path.join(root, 'tests', 'js', 'lib', 'ink-apps.js'));

const ROUNDS = 25;
const WARM_UP = 5;
const TARGETS = {
  oneRowDefault: 1 / 20,
  oneRowIncremental: 1 / 1.5,
  tall: 1 / 30,
  cpuMicros: 150,
  cpuVersusEmulator: 10,
  putAnsiMBps: 200,
  oneCellBytes: 40,
};

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const cpuMicros = (start) => {
  const used = process.cpuUsage(start);
  return used.user + used.system;
};

// A terminal that keeps what it is sent, frame by frame.
class Recorder extends EventEmitter {
  constructor(columns, rows) {
    super();
    Object.assign(this, { columns, rows, isTTY: true, frames: [[]] });
  }

  write(data, encoding, callback) {
    this.frames.at(-1).push(typeof data === 'string' ? data : Buffer.from(data).toString('utf8'));
    const done = typeof encoding === 'function' ? encoding : callback;
    if (typeof done === 'function') process.nextTick(done);
    return true;
  }

  next() {
    this.frames.push([]);
  }
}

// Ink's frames for steps 0..steps-1, each the strings it wrote for it.
async function recordInk(ink, app, incrementalRendering) {
  const recorder = new Recorder(app.columns, app.rows);
  const stdin = new PassThrough();
  const instance = ink.render(app.view(0), {
    stdout: recorder, stdin, patchConsole: false, exitOnCtrlC: false, interactive: true, maxFps: 1000, incrementalRendering,
  });
  await instance.waitUntilRenderFlush();
  for (let step = 1; step < app.steps; step++) {
    recorder.next();
    instance.rerender(app.view(step));
    await instance.waitUntilRenderFlush();
  }
  instance.unmount();
  return recorder.frames.slice(0, app.steps);
}

const frameBytes = (frame) => frame.reduce((sum, text) => sum + Buffer.byteLength(text), 0);

// Bytes and CPU per frame of the writer over frames 1.. of a recording.
function measureWriter(app, frames) {
  const bytes = [];
  const cpu = [];
  // The first rounds warm the engine up and are not counted.
  for (let round = -WARM_UP; round < ROUNDS; round++) {
    let written = 0;
    const output = Object.assign(new EventEmitter(), {
      columns: app.columns, rows: app.rows, isTTY: true,
      write(text) {
        written += Buffer.byteLength(text);
        return true;
      },
    });
    const writer = createTerminalWriter({ output, colors: 'truecolor' });
    for (const text of frames[0]) writer.write(text);
    writer.flush();
    const perFrame = [];
    const start = process.cpuUsage();
    for (let k = 1; k < frames.length; k++) {
      const before = written;
      for (const text of frames[k]) writer.write(text);
      writer.flush();
      perFrame.push(written - before);
    }
    if (round >= 0) {
      cpu.push(cpuMicros(start) / (frames.length - 1));
      bytes.push(median(perFrame));
    }
    writer.destroy();
  }
  return { bytes: median(bytes), cpu: median(cpu) };
}

// The same frames through @xterm/headless as the model: parse, read the
// screen back into rgb cells, diff.
async function measureEmulator(app, frames) {
  const { columns, rows } = app;
  const cpu = [];
  const colour = (cell, which) => {
    const mode = cell[`get${which}ColorMode`]() >> 24;
    const value = cell[`get${which}Color`]();
    return mode === 0 ? 0 : mode === 3 ? (0x02000000 | value) >>> 0 : (0x01000000 | value) >>> 0;
  };
  for (let round = 0; round < Math.min(ROUNDS, 7); round++) {
    const term = new Terminal({ cols: columns, rows, scrollback: 0, allowProposedApi: true, convertEol: true });
    const renderer = new Renderer(columns, rows, { layout: 'rgb', colors: 'truecolor' });
    const cells = new Uint32Array(4 * columns * rows);
    const cell = term.buffer.active.getNullCell();
    const draw = async (frame) => {
      for (const text of frame) await new Promise((resolve) => term.write(text, resolve));
      const buffer = term.buffer.active;
      for (let y = 0; y < rows; y++) {
        const line = buffer.getLine(buffer.baseY + y);
        for (let x = 0; x < columns; x++) {
          line.getCell(x, cell);
          const p = 4 * (y * columns + x);
          const chars = cell.getChars();
          cells[p] = cell.getWidth() === 0 ? 0x110000 : chars === '' ? 0x20 : chars.codePointAt(0);
          cells[p + 1] = (cell.isBold() ? 1 << 16 : 0) | (cell.isInverse() ? 1 << 21 : 0) | (cell.isUnderline() ? 1 << 19 : 0);
          cells[p + 2] = colour(cell, 'Fg');
          cells[p + 3] = colour(cell, 'Bg');
        }
      }
      renderer.renderDiff(cells);
    };
    await draw(frames[0]);
    const start = process.cpuUsage();
    for (let k = 1; k < frames.length; k++) await draw(frames[k]);
    cpu.push(cpuMicros(start) / (frames.length - 1));
  }
  return { cpu: median(cpu) };
}

// SGR-heavy lines as a styling library writes them for highlighted code: a
// 24-bit colour, often bold or underlined, on every word.
function codeScreen(columns, rows) {
  const words = ['const', 'value', '=', 'await', 'fetch(url);', 'if', '(ok)', 'return', 'x;', '//', 'done'];
  const lines = [];
  for (let y = 0; y < rows; y++) {
    let line = '';
    let used = 0;
    for (let k = y; ; k++) {
      const word = words[k % words.length];
      if (used + word.length + 1 > columns) break;
      const r = (k * 37) & 255;
      const g = (k * 91) & 255;
      const b = (k * 53) & 255;
      const extra = k % 3 === 0 ? '\x1b[1m' : k % 5 === 0 ? '\x1b[4m' : '';
      line += `\x1b[38;2;${r};${g};${b}m${extra}${word}\x1b[0m `;
      used += word.length + 1;
    }
    lines.push(line);
  }
  return lines.join('\n');
}

// Styled prose: a 16-colour word or phrase now and then, as in log lines.
function proseScreen(columns, rows) {
  const words = 'the writer keeps a model of the frame and sends the terminal only the cells that changed'.split(' ');
  const styles = [['\x1b[32m', '\x1b[39m'], ['\x1b[1m', '\x1b[22m'], ['\x1b[33;1m', '\x1b[0m'], ['\x1b[2m', '\x1b[22m']];
  const lines = [];
  for (let y = 0; y < rows; y++) {
    let line = '';
    let used = 0;
    for (let k = y; ; k++) {
      const word = words[k % words.length];
      if (used + word.length + 1 > columns) break;
      const [open, close] = styles[k % styles.length];
      line += k % 3 === 0 ? `${open}${word}${close} ` : `${word} `;
      used += word.length + 1;
    }
    lines.push(line);
  }
  return lines.join('\n');
}

function measurePutAnsi(columns, rows, text) {
  const bytes = Buffer.byteLength(text);
  const renderer = new Renderer(columns, rows, { layout: 'rgb' });
  const buffer = new CellBuffer(columns, rows, { layout: 'rgb', renderer });
  const rates = [];
  for (let round = -WARM_UP; round < ROUNDS; round++) {
    let count = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < 50_000_000n) {
      for (let k = 0; k < 20; k++) putAnsi(buffer, 0, 0, text);
      count += 20;
      elapsed = process.hrtime.bigint() - start;
    }
    if (round >= 0) rates.push((bytes * count) / (Number(elapsed) / 1e9) / 1e6);
  }
  const escapes = text.match(/\x1b\[[^m]*m/g).reduce((sum, s) => sum + s.length, 0);
  return { mbps: median(rates), bytes, sgrShare: escapes / text.length };
}

// One long line of non-ASCII text, and a stray OSC that never ends
// followed by lines of a log, each written to the writer as it would come.
const LINEAR_CASES = [
  ['one line of é', (n) => ['é'.repeat(n)], [80_000, 160_000, 320_000]],
  ['a stray OSC, then lines', (n) => ['\x1b]0;stray', ...Array.from({ length: n }, (_, i) => `line ${i} of the log after a stray OSC\n`)], [8_000, 16_000, 32_000]],
];

// Milliseconds to write the chunks to a writer and draw, median of five.
function measureLinear(chunks) {
  const times = [];
  for (let round = 0; round < 5; round++) {
    const output = Object.assign(new EventEmitter(), { columns: 80, rows: 24, isTTY: true, write: () => true });
    const writer = createTerminalWriter({ output, colors: 'truecolor' });
    const start = process.hrtime.bigint();
    for (const chunk of chunks) writer.write(chunk);
    writer.flush();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    writer.destroy();
  }
  return median(times);
}

const fmt = (n, digits = 0) => n.toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: digits });
const verdict = (ok) => (ok ? 'meets' : 'MISSES');

async function run() {
  const all = await apps();
  const cases = [
    ['31-row list, highlight moves (one row changes)', all.list, 'oneRow'],
    ['61-row list, taller than the screen', all.tallList, 'tall'],
    ['transcript growing past the screen', all.transcript, null],
    ['spinner, 24-bit colour and CJK', all.spinner, null],
    ['<Static> log above a live line', all.staticLog, 'static'],
    ['transcript moving into <Static>', all.staticTranscript, 'static'],
    ['live box under a growing <Static> log', all.logAndBox, 'static'],
    ...[10, 100, 250, 500].map((n) => [`chat transcript of ${n} messages, one cell per frame`, all.chat(n, false), 'oneCell']),
    ...[10, 100, 250, 500].map((n) => [`chat transcript of ${n} messages, streaming`, all.chat(n, true), null]),
  ];
  console.log('celldelta/ansi: bytes and CPU per frame, medians (Ink 8, one run)\n');
  console.log('| app | Ink default | Ink incremental | through the writer | writer CPU | @xterm/headless as the model |');
  console.log('|---|---|---|---|---|---|');
  const checks = [];
  for (const [name, app, target] of cases) {
    const plain = await recordInk(all.ink, app, false);
    const incremental = await recordInk(all.ink, app, true);
    const inkDefault = median(plain.slice(1).map(frameBytes));
    const inkIncremental = median(incremental.slice(1).map(frameBytes));
    const writerPlain = measureWriter(app, plain);
    const writerIncremental = measureWriter(app, incremental);
    const emulated = await measureEmulator(app, plain);
    const ratioDefault = writerPlain.bytes / inkDefault;
    const ratioIncremental = writerIncremental.bytes / inkIncremental;
    const cpuRatio = emulated.cpu / writerPlain.cpu;
    // The writer draws the same screens from either of Ink's outputs; its
    // bytes from the incremental one are shown when they differ.
    const writerBytes = writerPlain.bytes === writerIncremental.bytes
      ? fmt(writerPlain.bytes)
      : `${fmt(writerPlain.bytes)} / ${fmt(writerIncremental.bytes)}`;
    console.log(`| ${name}, ${app.columns}×${app.rows} | ${fmt(inkDefault)} B | ${fmt(inkIncremental)} B | ` +
      `${writerBytes} B (1/${fmt(1 / ratioDefault, 1)}, 1/${fmt(1 / ratioIncremental, 1)}) | ${fmt(writerPlain.cpu)} µs | ` +
      `${fmt(emulated.cpu)} µs (${fmt(cpuRatio)}×) |`);
    if (target === 'oneRow') {
      checks.push([`${name}: bytes ≤ 1/20 of Ink default`, ratioDefault <= TARGETS.oneRowDefault]);
      checks.push([`${name}: bytes ≤ 1/1.5 of Ink incremental`, ratioIncremental <= TARGETS.oneRowIncremental]);
    } else if (target === 'tall') {
      checks.push([`${name}: bytes ≤ 1/30 of Ink default`, ratioDefault <= TARGETS.tall]);
      checks.push([`${name}: bytes ≤ 1/30 of Ink incremental`, ratioIncremental <= TARGETS.tall]);
    }
    if (target === 'oneCell') checks.push([`${name}: ≤ ${TARGETS.oneCellBytes} B per frame`, writerPlain.bytes <= TARGETS.oneCellBytes]);
    checks.push([`${name}: bytes ≤ Ink's own (default and incremental)`, ratioDefault <= 1 && ratioIncremental <= 1]);
    checks.push([`${name}: writer CPU ≤ ${TARGETS.cpuMicros} µs per frame`, writerPlain.cpu <= TARGETS.cpuMicros]);
    checks.push([`${name}: ≥ ${TARGETS.cpuVersusEmulator}× less CPU than the emulator pipeline`, cpuRatio >= TARGETS.cpuVersusEmulator]);
  }
  console.log('');
  for (const [name, text] of [['highlighted code, a 24-bit colour on every word', codeScreen(120, 40)], ['styled prose', proseScreen(120, 40)]]) {
    const put = measurePutAnsi(120, 40, text);
    console.log(`putAnsi, 120×40 of ${name} (${fmt(put.bytes)} bytes, ${fmt(100 * put.sgrShare)}% of them SGR): ${fmt(put.mbps)} MB/s`);
    checks.push([`putAnsi ≥ ${TARGETS.putAnsiMBps} MB/s on ${name}`, put.mbps >= TARGETS.putAnsiMBps]);
  }
  console.log('');
  console.log('The writer on text that once cost more the longer it was (ms; each doubling at most 2.3×):\n');
  console.log('| input | size | ms | × the size before |');
  console.log('|---|---|---|---|');
  for (const [name, make, sizes] of LINEAR_CASES) {
    let before = null;
    for (const size of sizes) {
      const ms = measureLinear(make(size));
      const ratio = before === null ? '' : `${fmt(ms / before, 2)}×`;
      console.log(`| ${name} | ${fmt(size)} | ${fmt(ms, 1)} | ${ratio} |`);
      if (before !== null) checks.push([`${name}: ${fmt(size)} costs ≤ 2.3× half as much`, ms / before <= 2.3]);
      before = ms;
    }
  }
  console.log('');
  for (const [what, ok] of checks) console.log(`${verdict(ok)}: ${what}`);
}

module.exports = { run };
if (require.main === module) {
  run().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
