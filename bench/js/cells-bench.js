'use strict';
// celldelta/cells against the frame it feeds: filling a 200x60 CellBuffer
// row by row with put, for ASCII lines and for lines mixing CJK, emoji and
// accented Latin, beside render() of that same frame as a full redraw, in
// the same process and interleaved round by round. Figures are ns per grid
// cell; the ratios (put time over render time, per round, median) have the
// goals: ASCII below 1, mixed at most 3.
//
//   require('./cells-bench.js').run()   from bench/run.js: starts the timing
//                                       child and prints the table
//   node cells-bench.js child           the child: standard output on
//                                       /dev/null, figures as JSON on fd 3
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');

const WIDTH = 200;
const HEIGHT = 60;
const ROUNDS = 31;
const BATCH_NS = 10e6;
const GOALS = { ascii: 1, mixed: 3 };

// Lines exactly WIDTH columns wide, different from row to row.
function asciiLines() {
  const words = 'the quick brown fox jumps over a lazy dog; 0123456789 (status: OK) [ready] load=0.42 user@host:~$'.split(' ');
  return Array.from({ length: HEIGHT }, (_, y) => {
    let line = '';
    for (let k = y; line.length < WIDTH; k++) line += `${words[k % words.length]} `;
    return line.slice(0, WIDTH);
  });
}

function mixedLines(textWidth) {
  const words = ['日本語の', 'テキスト', '中文字符', '한국어', '😀', 'Grüße', 'café', 'naïve', '🎉🚀', 'Ελληνικά',
    '表示', 'señor', '❤️', 'Ærøskøbing', '東京', '서울', 'déjà vu', '✨', 'smörgåsbord', '漢字'];
  return Array.from({ length: HEIGHT }, (_, y) => {
    let line = '';
    for (let k = y; ; k++) {
      const next = `${words[k % words.length]} `;
      if (textWidth(line + next) > WIDTH) break;
      line += next;
    }
    return line + ' '.repeat(WIDTH - textWidth(line));
  });
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Four puts per row, each from one of a handful of styles.
const SEGMENTS = 4;

// Each line cut into SEGMENTS pieces of about equal width, between
// graphemes, with the column each starts at; made once, so that the puts
// are what is timed.
function segmentsOf(lines, textWidth) {
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  return lines.map((line) => {
    const pieces = [];
    let x = 0;
    let piece = '';
    for (const { segment } of segmenter.segment(line)) {
      piece += segment;
      if (pieces.length < SEGMENTS - 1 && textWidth(piece) >= WIDTH / SEGMENTS) {
        pieces.push([x, piece]);
        x += textWidth(piece);
        piece = '';
      }
    }
    pieces.push([x, piece]);
    return pieces;
  });
}

function fillStyled(buffer, rows, styles, n) {
  let sink = 0;
  for (let j = 0; j < n; j++) {
    for (let y = 0; y < HEIGHT; y++) {
      const pieces = rows[y];
      for (let k = 0; k < SEGMENTS; k++) sink += buffer.put(pieces[k][0], y, pieces[k][1], styles[(y + k) % styles.length]);
    }
  }
  return sink;
}

function styleSets(style) {
  const rgb = [
    { fg: '#e06c75', bold: true },
    { fg: '#98c379', bg: '#282c34' },
    { fg: '#61afef', underline: 'curly' },
    { fg: 'default', bg: '#3e4451', italic: true },
    { fg: 208 },
  ];
  const basic = [style({ fg: 1, bold: true }), style({ fg: 2, bg: 236 }), style({ fg: 4, underline: true }),
    style({ bg: 238, italic: true }), style({ fg: 208 })];
  return { rgb, basic };
}

// A Renderer of the rgb layout, or null where the module has none.
function rgbRenderer(Renderer) {
  try {
    const renderer = new Renderer(WIDTH, HEIGHT, { layout: 'rgb' });
    return renderer.layout === 'rgb' ? renderer : null;
  } catch {
    return null;
  }
}

function fillRows(buffer, lines, n) {
  let sink = 0;
  for (let j = 0; j < n; j++) {
    for (let y = 0; y < HEIGHT; y++) sink += buffer.put(0, y, lines[y]);
  }
  return sink;
}

// Full redraws of the frame without resize: every other array has bit 24 set
// in each style word, which redraws every cell with the same bytes.
function redraws(renderer, frames, n) {
  for (let j = 0; j < n; j++) renderer.render(frames[j & 1]);
}

function timeOnce(run, n) {
  const start = process.hrtime.bigint();
  run(n);
  return Number(process.hrtime.bigint() - start) / n / (WIDTH * HEIGHT);
}

function calibrate(run) {
  let n = 1;
  while (timeOnce(run, n) * n * WIDTH * HEIGHT < BATCH_NS / 4) n *= 2;
  const perBatch = timeOnce(run, n) * WIDTH * HEIGHT;
  return Math.max(2, Math.round(BATCH_NS / perBatch) & ~1);
}

function child() {
  const root = path.join(__dirname, '..', '..');
  const { CellBuffer, style, textWidth } = require(path.join(root, 'lib', 'cells', 'index.js'));
  const { Renderer } = require(path.join(root, 'index.js'));
  const ascii = new CellBuffer(WIDTH, HEIGHT);
  const mixed = new CellBuffer(WIDTH, HEIGHT);
  const lines = { ascii: asciiLines(), mixed: mixedLines(textWidth) };
  fillRows(ascii, lines.ascii, 1);
  fillRows(mixed, lines.mixed, 1);
  const renderers = {};
  const cases = {};
  for (const [name, buffer] of [['ascii', ascii], ['mixed', mixed]]) {
    const marked = buffer.cells.slice();
    for (let i = 1; i < marked.length; i += 2) marked[i] |= 1 << 24;
    const renderer = new Renderer(WIDTH, HEIGHT);
    renderers[name] = renderer;
    cases[`put ${name}`] = (n) => fillRows(buffer, lines[name], n);
    cases[`render ${name}`] = (n) => redraws(renderer, [buffer.cells, marked], n);
  }
  // Styled rows in both layouts; the rgb frame drawn where there is a renderer for it.
  const styles = styleSets(style);
  const rgbDrawer = rgbRenderer(Renderer);
  for (const name of ['ascii', 'mixed']) {
    const basic = new CellBuffer(WIDTH, HEIGHT);
    const rgb = new CellBuffer(WIDTH, HEIGHT, { layout: 'rgb', renderer: rgbDrawer ?? undefined });
    const rows = segmentsOf(lines[name], textWidth);
    cases[`styled basic ${name}`] = (n) => fillStyled(basic, rows, styles.basic, n);
    cases[`styled rgb ${name}`] = (n) => fillStyled(rgb, rows, styles.rgb, n);
    if (rgbDrawer !== null) {
      // Both styled frames as full redraws; bit 27 of an rgb style word, like
      // bit 24 of a basic one, is drawn as nothing.
      fillStyled(basic, rows, styles.basic, 1);
      fillStyled(rgb, rows, styles.rgb, 1);
      for (const [layout, buffer, words, bit] of [['basic', basic, 2, 24], ['rgb', rgb, 4, 27]]) {
        const frame = buffer.cells.slice();
        const marked = frame.slice();
        for (let i = 1; i < marked.length; i += words) marked[i] |= 1 << bit;
        const drawer = layout === 'rgb' ? rgbDrawer : new Renderer(WIDTH, HEIGHT);
        cases[`render styled ${layout} ${name}`] = (n) => redraws(drawer, [frame, marked], n);
      }
    }
  }
  const names = Object.keys(cases);
  const batches = Object.fromEntries(names.map((name) => [name, calibrate(cases[name])]));
  for (const name of names) timeOnce(cases[name], batches[name]);
  const samples = Object.fromEntries(names.map((name) => [name, []]));
  for (let round = 0; round < ROUNDS; round++) {
    for (let k = 0; k < names.length; k++) {
      const name = names[(k + round) % names.length];
      samples[name].push(timeOnce(cases[name], batches[name]));
    }
  }
  const result = {};
  for (const name of ['ascii', 'mixed']) {
    const put = samples[`put ${name}`];
    const render = samples[`render ${name}`];
    result[name] = {
      put: median(put),
      render: median(render),
      ratio: median(put.map((t, round) => t / render[round])),
    };
    const basic = samples[`styled basic ${name}`];
    const rgb = samples[`styled rgb ${name}`];
    const drawnRgb = samples[`render styled rgb ${name}`];
    const drawnBasic = samples[`render styled basic ${name}`];
    result[`styled ${name}`] = {
      basic: median(basic),
      rgb: median(rgb),
      ratio: median(rgb.map((t, round) => t / basic[round])),
      renderBasic: drawnBasic ? median(drawnBasic) : null,
      render: drawnRgb ? median(drawnRgb) : null,
      renderRatio: drawnRgb ? median(drawnRgb.map((t, round) => t / drawnBasic[round])) : null,
    };
  }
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
      if (code !== 0) return reject(new Error(`cells benchmark child exited with ${signal ?? code}`));
      resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')));
    });
  });
}

async function run() {
  const result = await runChild();
  console.log(`\ncelldelta/cells: filling a ${WIDTH}x${HEIGHT} CellBuffer row by row with put, against render() of the same frame as a full redraw`);
  const rows = [['lines', 'put', 'render', 'put/render', 'goal']];
  const misses = [];
  for (const [name, label] of [['ascii', 'ASCII'], ['mixed', 'CJK, emoji, accented Latin']]) {
    const { put, render, ratio } = result[name];
    const met = ratio <= GOALS[name] && (name !== 'ascii' || ratio < GOALS[name]);
    if (!met) misses.push(`${label}: ${ratio.toFixed(2)}x`);
    const goal = name === 'ascii' ? `<${GOALS[name]}x` : `<=${GOALS[name]}x`;
    rows.push([label, `${put.toFixed(2)} ns`, `${render.toFixed(2)} ns`, `${ratio.toFixed(2)}x`, `${goal} ${met ? 'met' : 'MISSED'}`]);
  }
  const widths = rows[0].map((_, c) => Math.max(...rows.map((row) => row[c].length)));
  const line = (row) => row.map((cell, c) => (c === 0 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('  ');
  console.log(line(rows[0]));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const row of rows.slice(1)) console.log(line(row));
  console.log('Per grid cell, median of the batches; put/render: median of the per-round ratios. render writes to /dev/null.');
  console.log(`\nThe rgb layout beside the basic layout: each row in ${SEGMENTS} puts from 5 styles (rgb: style objects with 24-bit colours)`);
  const styled = [['lines', 'basic put', 'rgb put', 'rgb/basic', 'goal', 'basic render', 'rgb render', 'rgb/basic']];
  for (const [name, label] of [['ascii', 'ASCII'], ['mixed', 'CJK, emoji, accented Latin']]) {
    const { basic, rgb, ratio, renderBasic, render, renderRatio } = result[`styled ${name}`];
    const met = ratio <= 1;
    if (!met) misses.push(`rgb put, ${label}: ${ratio.toFixed(2)}x`);
    const ns = (value) => (value === null ? 'n/a' : `${value.toFixed(2)} ns`);
    styled.push([label, ns(basic), ns(rgb), `${ratio.toFixed(2)}x`, `<=1x ${met ? 'met' : 'MISSED'}`,
      ns(renderBasic), ns(render), renderRatio === null ? 'n/a' : `${renderRatio.toFixed(2)}x`]);
  }
  const styledWidths = styled[0].map((_, c) => Math.max(...styled.map((row) => row[c].length)));
  const styledLine = (row) => row.map((cell, c) => (c === 0 ? cell.padEnd(styledWidths[c]) : cell.padStart(styledWidths[c]))).join('  ');
  console.log(styledLine(styled[0]));
  console.log(styledWidths.map((w) => '-'.repeat(w)).join('  '));
  for (const row of styled.slice(1)) console.log(styledLine(row));
  console.log('render: a full redraw of the styled frame of each layout (n/a where the renderer has no rgb layout).');
  if (misses.length) console.log(`Goals missed: ${misses.join('; ')}`);
  return misses.length === 0;
}

if (require.main === module && process.argv[2] === 'child') child();

module.exports = { run };
