'use strict';
// render and writeRaw write to descriptor 1: exactly the bytes of renderDiff,
// whole, in order, and never split by another thread's frame.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { Renderer, WASM } = require('./lib/native.js');
const { frameSequence, expectedUpdates } = require('./lib/frames.js');
const { workerUpdates } = require('./lib/workers.js');

const CHILD = path.join(__dirname, 'fixtures', 'render_child.js');
const SEQUENCE = { seed: 11, steps: 60, maxWidth: 50, maxRows: 20 };

const expectedBytes = (options) =>
  Buffer.from(expectedUpdates(Renderer, frameSequence(options.seed, options)).join(''));

function runChild(mode, options, stdout = 'pipe') {
  const result = spawnSync(process.execPath, [CHILD, mode, JSON.stringify(options)], {
    stdio: ['ignore', stdout, 'pipe'],
    maxBuffer: 1 << 30,
  });
  assert.equal(result.status, 0, result.stderr?.toString());
  assert.equal(result.stderr.toString(), 'done');
  return result.stdout;
}

test('render writes the renderDiff bytes to a pipe', () => {
  const out = runChild('sequence', SEQUENCE);
  assert.ok(out.equals(expectedBytes(SEQUENCE)));
});

test('render writes the renderDiff bytes to a file', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-out-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'out');
  const fd = fs.openSync(file, 'w');
  try {
    runChild('sequence', SEQUENCE, fd);
  } finally {
    fs.closeSync(fd);
  }
  assert.ok(fs.readFileSync(file).equals(expectedBytes(SEQUENCE)));
});

test('render and writeRaw return normally with descriptor 1 closed', () => {
  runChild('closed', SEQUENCE);
});

test('writeRaw writes the UTF-8 bytes of its text unchanged, and nothing for ""', () => {
  assert.equal(runChild('raw', ['']).length, 0);
  const out = runChild('raw', ['a\u0000\u00e9', '', '\u4e2d\u{1f600}\n', '\ud800']);
  assert.equal(out.toString('hex'), ['61', '00', 'c3a9', 'e4b8ad', 'f09f9880', '0a', 'efbfbd'].join(''));
});

test('a frame of several hundred kilobytes reaches a slow reader whole and in order', async () => {
  const big = { seed: 5, steps: 1, maxWidth: 400, maxRows: 120 };
  const expected = expectedBytes(big);
  assert.ok(expected.length > 300_000, `only ${expected.length} bytes`);
  const child = spawn(process.execPath, [CHILD, 'sequence', JSON.stringify(big)], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const chunks = [];
  child.stdout.on('data', (chunk) => {
    chunks.push(chunk);
    // Keep the pipe full so that the writer meets partial writes.
    child.stdout.pause();
    setTimeout(() => child.stdout.resume(), 2);
  });
  const [code] = await Promise.all([
    new Promise((resolve) => child.on('exit', resolve)),
    new Promise((resolve) => child.stdout.on('end', resolve)),
  ]);
  assert.equal(code, 0, stderr);
  assert.ok(chunks.length > 1, 'the frame arrived in one read; the reader was not slow');
  assert.ok(Buffer.concat(chunks).equals(expected));
});

// Splits out into the workers' update strings; every one must come whole.
function splitByWorker(out, expected) {
  const next = expected.map(() => 0);
  const order = [];
  let at = 0;
  while (at < out.length) {
    const worker = expected.findIndex((updates, w) => next[w] < updates.length && out.startsWith(updates[next[w]], at));
    assert.notEqual(worker, -1, `bytes at ${at} continue no worker's next update: ${JSON.stringify(out.slice(at, at + 40))}`);
    at += expected[worker][next[worker]++].length;
    order.push(worker);
  }
  assert.deepEqual(next, expected.map((updates) => updates.length), 'every update arrived');
  return order;
}

// Each worker has a WebAssembly instance of its own, with no lock shared
// between them: a write that a full pipe cuts in two may let another
// worker's update in (docs/platforms.md).
const ONE_LOCK = { skip: WASM && 'WebAssembly workers share no output lock' };

test('frames rendered by four worker threads at once arrive each in one piece', ONE_LOCK, (t) => {
  const options = { workers: 4, count: 40, maxWidth: 120, maxRows: 40 };
  const expected = [0, 1, 2, 3].map((index) => workerUpdates(Renderer, index, options));
  const out = runChild('workers', options).toString();
  const order = splitByWorker(out, expected);
  const switches = order.filter((worker, i) => i > 0 && worker !== order[i - 1]).length;
  t.diagnostic(`${order.length} updates, ${switches} switches between workers`);
});
