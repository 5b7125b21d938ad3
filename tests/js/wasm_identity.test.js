'use strict';
// The WebAssembly build against the native one, in one process: the same
// random frames through renderers of both layouts and every option give the
// same updates byte for byte, and the same errors.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { findWasm, loadWasm } = require('../../lib/loader/wasm.js');
const { randomSource } = require('./lib/frames.js');

const ROOT = path.resolve(__dirname, '..', '..');
const NATIVE_FILE = process.env.CELLDELTA_NATIVE || path.join(ROOT, 'build', 'Release', 'celldelta.node');
const native = require(NATIVE_FILE);
const wasm = loadWasm(ROOT);

const LAYOUTS = ['basic', 'rgb'];
const COLORS = [undefined, 'truecolor', '256', '16', 'none'];
const CODE_POINTS = [0x20, 0x41, 0x7a, 0xe9, 0x3a9, 0x2500, 0x4e00, 0xac00, 0x1f600, 0x110000, 0, 0x1b, 0x7f, 0x9b,
  0x300, 0x200b, 0xd800, 0x7fffffff, 0xffffffff];
const URIS = ['https://example.com/a', 'file:///tmp/x', 'https://example.com/%E2%82%AC'];
const CLUSTERS = ['e\u0301', '\u{1f468}\u200d\u{1f469}', '\u{1f1e9}\u{1f1ea}', '1\ufe0f\u20e3'];

// Both renderers, with the texts of the rgb layout given out in the same order.
function pair(width, height, options) {
  const made = [native, wasm].map((m) => new m.Renderer(width, height, options));
  const texts = { links: [], clusters: [] };
  if (options.layout === 'rgb') {
    texts.links = URIS.map((uri) => same(made, (r) => r.hyperlink(uri)));
    texts.clusters = CLUSTERS.map((text) => same(made, (r) => r.grapheme(text)));
  }
  return { made, texts };
}

// What a call gives on each side, which must be the same: a value, or an
// error of the same kind, code and message.
function outcome(call) {
  try {
    return { value: call() };
  } catch (error) {
    return { error: { name: error.constructor.name, code: error.code, message: error.message } };
  }
}

function same(made, call, what = 'value') {
  const [a, b] = made.map((r) => outcome(() => call(r)));
  assert.deepEqual(b, a, what);
  return a.value;
}

function randomCell(rng, cells, at, words, texts) {
  const k = at * words;
  const cp = rng.next() < 0.6 ? rng.int(0x61, 0x66) : rng.pick(CODE_POINTS);
  cells[k] = texts.clusters.length > 0 && rng.next() < 0.05 ? rng.pick(texts.clusters) : cp;
  if (words === 2) {
    cells[k + 1] = rng.next() < 0.5 ? 0xffff : (rng.int(0, 0xffff) | (rng.int(0, 0x3f) << 16) | (rng.int(0, 3) << 24)) >>> 0;
  } else {
    const link = texts.links.length > 0 && rng.next() < 0.1 ? rng.pick(texts.links) : 0;
    cells[k + 1] = (link | (rng.int(0, 0xff) << 16) | (rng.int(0, 3) << 24)) >>> 0;
    cells[k + 2] = rng.next() < 0.5 ? 0 : rng.int(0, 0xffffffff) >>> 0;
    cells[k + 3] = rng.next() < 0.5 ? 0 : rng.int(0, 0xffffffff) >>> 0;
  }
}

// The next frame from the last: a few cells, whole rows, rows moved up or
// down (what scrolling finds), or everything new.
function nextFrame(rng, last, width, height, words, texts) {
  const cells = last.slice();
  const total = width * height;
  const kind = rng.int(0, 5);
  if (kind === 0) {
    for (let i = 0; i < total; i++) randomCell(rng, cells, i, words, texts);
  } else if (kind === 1 && height > 1) {
    const by = rng.int(1, height - 1) * width * words;
    if (rng.next() < 0.5) cells.copyWithin(0, by);
    else cells.copyWithin(by, 0, cells.length - by);
  } else if (kind !== 5) {
    const changes = kind === 2 ? rng.int(1, width) : rng.int(0, 3);
    for (let n = 0; n < changes && total > 0; n++) randomCell(rng, cells, rng.int(0, total - 1), words, texts);
  }
  return cells;
}

test('the WebAssembly build draws every update as the native build does', { skip: !findWasm(ROOT) && 'no WebAssembly build' }, () => {
  const rng = randomSource(0x5eed);
  let updates = 0;
  for (const layout of LAYOUTS) {
    const words = layout === 'rgb' ? 4 : 2;
    for (const colors of COLORS) {
      for (const bits of [0, 1, 2, 3, 4, 5, 6, 7]) {
        const options = { layout, colors, synchronized: (bits & 1) !== 0, compact: (bits & 2) !== 0, fullWidth: (bits & 4) !== 0 };
        let width = rng.int(1, 80);
        let height = rng.int(1, 30);
        const { made, texts } = pair(width, height, options);
        let cells = new Uint32Array(width * height * words).fill(0x20);
        for (let frame = 0; frame < 200; frame++) {
          const event = rng.next();
          if (event < 0.04) {
            width = rng.int(0, 30);
            height = rng.int(0, 12);
            same(made, (r) => r.resize(width, height), 'resize');
            cells = new Uint32Array(width * height * words).fill(0x20);
          } else if (event < 0.07) {
            const offset = rng.int(0, 3);
            made.forEach((r) => r.setRowOffset(offset));
          } else if (event < 0.09) {
            same(made, (r) => r.renderDiff(cells.subarray(0, Math.max(0, cells.length - 1))), 'short array');
          }
          cells = nextFrame(rng, cells, width, height, words, texts);
          same(made, (r) => r.renderDiff(cells), `${JSON.stringify(options)} frame ${frame}`);
          updates++;
        }
        made.forEach((r) => r.dispose());
      }
    }
  }
  assert.ok(updates > 15000);
});

test('both builds refuse the same arguments in the same words', { skip: !findWasm(ROOT) && 'no WebAssembly build' }, () => {
  const construct = (args) => (m) => new m.Renderer(...args);
  const bad = [[-1, 2], [65536, 1], ['3', 2], [3, 2, { layout: 'x' }], [3, 2, { colors: 7 }], [3, 2, 5], [65535, 65535, { layout: 'rgb' }]];
  for (const args of bad) same([native, wasm], construct(args), `new Renderer(${JSON.stringify(args)})`);
  // Called without new, or on what no constructor made.
  const receivers = [
    (m) => m.Renderer(2, 1), (m) => m.Renderer.call(new m.Renderer(1, 1), 2, 1),
    (m) => m.Renderer.prototype.renderDiff.call({}, new Uint32Array(2)),
    (m) => m.Renderer.prototype.resize.call(Object.create(m.Renderer.prototype), 1, 1),
    (m) => Object.create(m.Renderer.prototype).width,
  ];
  for (const call of receivers) same([native, wasm], call, call.toString());
  const made = [native, wasm].map((m) => new m.Renderer(2, 1, { layout: 'rgb' }));
  const calls = [
    (r) => r.renderDiff(new Int32Array(8)), (r) => r.renderDiff(new DataView(new ArrayBuffer(32))),
    (r) => r.renderDiff(null), (r) => r.renderDiff(7), (r) => r.renderDiff({ cells: new Uint32Array(8), width: 3, height: 1 }),
    (r) => r.hyperlink(''), (r) => r.hyperlink('a b'), (r) => r.hyperlink(5), (r) => r.grapheme('a'),
    (r) => r.grapheme('a\ud800'), (r) => r.grapheme('\ud800\u0301'), (r) => r.writeRaw(3),
  ];
  for (const call of calls) same(made, call, call.toString());
  made.forEach((r) => r.dispose());
  same(made, (r) => r.renderDiff(new Uint32Array(8)), 'after dispose');
});

test('a view into a larger buffer draws only the view, read afresh on every call', { skip: !findWasm(ROOT) && 'no WebAssembly build' }, () => {
  // A view into a larger buffer, at an offset: only the view is read.
  const backing = new Uint32Array(64).fill(0x58);
  const view = backing.subarray(5, 9);
  view.set([0x41, 0xffff, 0x42, 0xffff]);
  const renderer = new wasm.Renderer(2, 1);
  assert.equal(renderer.renderDiff(view), '\x1b[0m\x1b[1;1HAB');
  view[0] = 0x43;
  assert.equal(renderer.renderDiff({ cells: view, width: 2, height: 1 }), '\x1b[0m\x1b[1;1HC');
});
