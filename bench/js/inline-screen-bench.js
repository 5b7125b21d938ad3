#!/usr/bin/env node
'use strict';
// The inline screen's live region: bytes per frame and per logged line, and
// CPU per frame, on three small apps (a status line with a counter and a
// progress bar, a prompt being typed into with the cursor shown, and a log
// of styled lines above a live status, then a repaint under them), each as
// the screen draws it, row text through the writer's machinery. Medians over
// the steps of one run.
//
//   node bench/js/inline-screen-bench.js [path of the inline surface module]
const path = require('node:path');
const { performance } = require('node:perf_hooks');

const root = path.resolve(__dirname, '..', '..');
process.env.CELLDELTA_NATIVE ||= path.join(root, 'build', 'Release', 'celldelta.node');

const { CellBuffer, style } = require(path.join(root, 'lib', 'cells', 'index.js'));
const modulePath = path.resolve(process.argv[2] ?? path.join(root, 'lib', 'screen', 'inline.js'));
const { InlineSurface } = require(modulePath);

const COLS = 60;
const ROWS = 20;
const STEPS = 300;
const HIDDEN = { x: 0, y: 0, visible: false };
const green = style({ fg: 2, bold: true });

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function surface() {
  const sent = [];
  const inline = new InlineSurface({
    size: () => ({ cols: COLS, rows: ROWS }),
    write: (text) => sent.push(text),
    colors: 'truecolor',
    synchronized: false,
  });
  const bytes = (from) => Buffer.byteLength(sent.slice(from).join(''));
  return { inline, sent, bytes };
}

function status(buffer, i) {
  buffer.clear();
  buffer.put(0, 0, `building: step ${i} of ${STEPS}`, green);
  const done = Math.round((i / STEPS) * 40);
  buffer.put(0, 1, `${'▓'.repeat(done)}${'░'.repeat(40 - done)}`);
}

// Each step one frame; returns bytes and microseconds per frame.
function frames(draw, cursorAt) {
  const { inline, sent, bytes } = surface();
  const buffer = new CellBuffer(COLS, 3);
  const sizes = [];
  const times = [];
  for (let i = 0; i < STEPS; i++) {
    draw(buffer, i);
    const from = sent.length;
    const start = performance.now();
    inline.frame(buffer, null, cursorAt(i));
    times.push((performance.now() - start) * 1000);
    if (i > 0) sizes.push(bytes(from));
  }
  inline.end();
  return { bytes: median(sizes), micros: median(times.slice(10)) };
}

// Each step a styled line logged above the status, then the status's frame.
function logged() {
  const { inline, sent, bytes } = surface();
  const buffer = new CellBuffer(COLS, 3);
  const lines = [];
  const frameSizes = [];
  const over = [];
  status(buffer, 0);
  inline.frame(buffer, null, HIDDEN);
  for (let i = 1; i < STEPS; i++) {
    const line = `\x1b[32m✓\x1b[39m step ${i} finished in ${(i * 7) % 1000} ms`;
    let from = sent.length;
    inline.log(`${line}\n`);
    const size = bytes(from);
    lines.push(size);
    // Once the log and the region fill the screen.
    if (i > ROWS) over.push(size - Buffer.byteLength(line));
    status(buffer, i);
    from = sent.length;
    inline.frame(buffer, null, HIDDEN);
    frameSizes.push(bytes(from));
  }
  // A repaint, with the screen full of logged lines above the region.
  const from = sent.length;
  inline.repaint();
  const repaint = bytes(from);
  inline.end();
  return { line: median(lines), overLine: median(over), frame: median(frameSizes), repaint };
}

const counter = frames(status, () => HIDDEN);
const prompt = frames((buffer, i) => {
  buffer.clear();
  buffer.put(0, 0, 'name of the release:', green);
  buffer.put(0, 1, `> ${'v'.repeat(1 + (i % 50))}`);
}, (i) => ({ x: 3 + (i % 50), y: 1, visible: true }));
const log = logged();

console.log(`inline screen, ${COLS}x${ROWS}, ${STEPS} steps (${path.relative(root, modulePath)})`);
console.log(`  status frame (counter, bar):  ${counter.bytes} B/frame, ${counter.micros.toFixed(1)} µs/frame`);
console.log(`  prompt frame (cursor shown):  ${prompt.bytes} B/frame, ${prompt.micros.toFixed(1)} µs/frame`);
console.log(`  logged line:                   ${log.line} B/line (${log.overLine} B beyond the line, screen full)`);
console.log(`  status frame after a line:     ${log.frame} B/frame`);
console.log(`  repaint under logged lines:    ${log.repaint} B`);
