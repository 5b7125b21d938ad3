'use strict';
// What the module puts on its exports, and how the package entry finds it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const native = require('./lib/native.js');
const { runScenario } = require('./lib/terminal.js');

const { Renderer, TerminalGuard, terminalSize, MODULE_FILE, INDEX } = native;
const EXPORTS = ['terminalSize', 'Renderer', 'TerminalGuard'];

function freshLoad(exportsObject) {
  const holder = { exports: exportsObject };
  process.dlopen(holder, MODULE_FILE);
  return holder.exports;
}

test('a fresh load defines exactly the module exports, on the object it was given', () => {
  const given = {};
  assert.equal(freshLoad(given), given);
  assert.deepEqual(Object.keys(given), EXPORTS);
  for (const name of EXPORTS) assert.notEqual(given[name], native[name], `every load makes its own ${name}`);
});

test('properties already on the exports object stay; one named terminalSize is overwritten', () => {
  const loaded = freshLoad({ before: 1, terminalSize: 2 });
  assert.deepEqual(Object.keys(loaded), ['before', ...EXPORTS]);
  assert.equal(loaded.before, 1);
  assert.equal(typeof loaded.terminalSize, 'function');
});

test('the package entry re-exports exactly the module exports', () => {
  const entry = require(INDEX);
  assert.deepEqual(Object.keys(entry), Object.keys(freshLoad({})));
  for (const name of EXPORTS) assert.equal(entry[name], native[name], name);
});

test('terminalSize is a function named terminalSize', () => {
  assert.equal(typeof terminalSize, 'function');
  assert.equal(terminalSize.name, 'terminalSize');
});

test('both classes are named after themselves, with no static property of their own', () => {
  const functionOwn = new Set(['length', 'name', 'prototype', 'arguments', 'caller']);
  for (const [name, cls] of [['Renderer', Renderer], ['TerminalGuard', TerminalGuard]]) {
    assert.equal(typeof cls, 'function', name);
    assert.equal(cls.name, name);
    assert.deepEqual(Object.getOwnPropertyNames(cls).filter((key) => !functionOwn.has(key)), [], name);
    assert.deepEqual(Object.getOwnPropertySymbols(cls), [], name);
    assert.equal(cls.prototype.constructor, cls, name);
  }
  assert.ok(new Renderer(1, 1) instanceof Renderer);
});

function assertMethods(proto, names) {
  for (const name of names) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    assert.equal(typeof descriptor.value, 'function', name);
    assert.deepEqual(
      [descriptor.writable, descriptor.enumerable, descriptor.configurable],
      [true, true, true],
      name,
    );
  }
}

test('the TerminalGuard prototype holds getSize and leave, in order, as writable methods', () => {
  const proto = TerminalGuard.prototype;
  assert.deepEqual(Object.getOwnPropertyNames(proto).filter((key) => key !== 'constructor'), ['getSize', 'leave']);
  assertMethods(proto, ['getSize', 'leave']);
});

test('the Renderer prototype holds the members in order: accessors without setter, writable methods', () => {
  const proto = Renderer.prototype;
  const members = Object.getOwnPropertyNames(proto).filter((key) => key !== 'constructor');
  assert.deepEqual(members, ['height', 'render', 'renderDiff', 'resize', 'setRowOffset', 'width', 'writeRaw']);
  for (const name of ['height', 'width']) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    assert.equal(typeof descriptor.get, 'function', name);
    assert.equal(descriptor.set, undefined, name);
    assert.equal(descriptor.enumerable, true, name);
    assert.equal(descriptor.configurable, true, name);
  }
  assertMethods(proto, ['render', 'renderDiff', 'resize', 'setRowOffset', 'writeRaw']);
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

test('a worker loading the module after the main thread gets its own working exports', async () => {
  // On a terminal of its own, so that the worker's guard and sizes can work.
  const { report, exitCode, output } = await runScenario('worker', { cols: 63, rows: 17 });
  assert.equal(exitCode, 0, output);
  assert.deepEqual(report.worker, {
    size: { cols: 63, rows: 17 },
    guardSize: { cols: 63, rows: 17 },
    diff: '\x1b[0m\x1b[1;1Hhi',
    names: ['Renderer', 'TerminalGuard', 'terminalSize'],
  });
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
  assert.equal(out.toString(), 'terminalSize,Renderer,TerminalGuard 3\n');
});
