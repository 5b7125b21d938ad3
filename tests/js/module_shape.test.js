'use strict';
// What the module puts on its exports, and how the package entry finds it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Worker } = require('node:worker_threads');
const native = require('./lib/native.js');

const { Renderer, MODULE_FILE, INDEX } = native;

function freshLoad(exportsObject) {
  const holder = { exports: exportsObject };
  process.dlopen(holder, MODULE_FILE);
  return holder.exports;
}

test('a fresh load defines exactly the module exports, on the object it was given', () => {
  const given = {};
  assert.equal(freshLoad(given), given);
  assert.deepEqual(Object.keys(given), ['Renderer']);
  assert.notEqual(given.Renderer, Renderer, 'every load makes its own class');
});

test('properties already on the exports object stay', () => {
  const loaded = freshLoad({ before: 1 });
  assert.deepEqual(Object.keys(loaded), ['before', 'Renderer']);
  assert.equal(loaded.before, 1);
});

test('the package entry re-exports exactly the module exports', () => {
  const entry = require(INDEX);
  assert.deepEqual(Object.keys(entry), Object.keys(freshLoad({})));
  assert.equal(entry.Renderer, Renderer);
});

test('Renderer is a class named Renderer with no static property of its own', () => {
  assert.equal(typeof Renderer, 'function');
  assert.equal(Renderer.name, 'Renderer');
  const functionOwn = new Set(['length', 'name', 'prototype', 'arguments', 'caller']);
  assert.deepEqual(Object.getOwnPropertyNames(Renderer).filter((key) => !functionOwn.has(key)), []);
  assert.deepEqual(Object.getOwnPropertySymbols(Renderer), []);
  assert.ok(new Renderer(1, 1) instanceof Renderer);
});

test('the prototype holds the members in order: accessors without setter, writable methods', () => {
  const proto = Renderer.prototype;
  const members = Object.getOwnPropertyNames(proto).filter((key) => key !== 'constructor');
  assert.deepEqual(members, ['height', 'render', 'renderDiff', 'resize', 'setRowOffset', 'width', 'writeRaw']);
  assert.equal(proto.constructor, Renderer);
  for (const name of ['height', 'width']) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    assert.equal(typeof descriptor.get, 'function', name);
    assert.equal(descriptor.set, undefined, name);
    assert.equal(descriptor.enumerable, true, name);
    assert.equal(descriptor.configurable, true, name);
  }
  for (const name of ['render', 'renderDiff', 'resize', 'setRowOffset', 'writeRaw']) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    assert.equal(typeof descriptor.value, 'function', name);
    assert.deepEqual(
      [descriptor.writable, descriptor.enumerable, descriptor.configurable],
      [true, true, true],
      name,
    );
  }
  assert.deepEqual(Object.keys(new Renderer(1, 1)), [], 'instances carry no own properties');
});

test('width and height cannot be assigned', () => {
  const renderer = new Renderer(80, 24);
  assert.throws(() => {
    renderer.width = 5;
  }, TypeError);
  assert.equal(renderer.width, 80);
  assert.equal(renderer.height, 24);
});

test('a worker thread gets its own working Renderer', async () => {
  const worker = new Worker(
    `const { Renderer } = require(${JSON.stringify(INDEX)});
     const r = new Renderer(2, 1);
     require('node:worker_threads').parentPort.postMessage(r.renderDiff(new Uint32Array([104, 0xffff, 105, 0xffff])));`,
    { eval: true },
  );
  const [message] = await Promise.all([
    new Promise((resolve, reject) => worker.once('message', resolve).once('error', reject)),
    new Promise((resolve) => worker.once('exit', resolve)),
  ]);
  assert.equal(message, '\x1b[0m\x1b[1;1Hhi');
});

test('the entry explains why it has no module to give', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-entry-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.copyFileSync(INDEX, path.join(dir, 'index.js'));
  const broken = path.join(dir, 'broken.node');
  fs.writeFileSync(broken, 'not a module');
  // [what, CELLDELTA_NATIVE, what standard error must say]
  const cases = [
    ['nothing built', undefined, [/Error: celldelta: the native module has not been built/, /npm run build/, /npm install/]],
    ['override names a missing file', path.join(dir, 'missing.node'), [/CELLDELTA_NATIVE names .*missing\.node, which does not exist/]],
    ['override names a broken file', broken, [/cannot load the native module .*broken\.node/, /npm run build/]],
  ];
  for (const [what, override, patterns] of cases) {
    await t.test(what, () => {
      const env = { ...process.env, CELLDELTA_NATIVE: override };
      if (override === undefined) delete env.CELLDELTA_NATIVE;
      const run = () =>
        execFileSync(process.execPath, ['-e', 'require("./index.js")'], { cwd: dir, env, stdio: 'pipe' });
      assert.throws(run, (error) => {
        for (const pattern of patterns) assert.match(error.stderr.toString(), pattern);
        return true;
      });
    });
  }
});

test('the entry prefers a prebuilt module when one is present', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-entry-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.copyFileSync(INDEX, path.join(dir, 'index.js'));
  const prebuilt = path.join(dir, 'prebuilds', `${process.platform}-${process.arch}`);
  fs.mkdirSync(prebuilt, { recursive: true });
  fs.copyFileSync(MODULE_FILE, path.join(prebuilt, 'celldelta.node'));
  // A broken build beside it would fail to load if it were chosen.
  fs.mkdirSync(path.join(dir, 'build', 'Release'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'build', 'Release', 'celldelta.node'), 'not a module');
  const env = { ...process.env };
  delete env.CELLDELTA_NATIVE;
  const out = execFileSync(
    process.execPath,
    ['-e', 'const m = require("./index.js"); console.log(Object.keys(m).join(), new m.Renderer(3, 2).width)'],
    { cwd: dir, env },
  );
  assert.equal(out.toString(), 'Renderer 3\n');
});
