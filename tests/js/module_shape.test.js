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

// The WebAssembly build is no shared object to load again.
const NATIVE_ONLY = { skip: MODULE_FILE === undefined && 'the WebAssembly build is loaded' };

function freshLoad(exportsObject) {
  const holder = { exports: exportsObject };
  process.dlopen(holder, MODULE_FILE);
  return holder.exports;
}

test('a fresh load defines exactly the module exports, on the object it was given', NATIVE_ONLY, () => {
  const given = {};
  assert.equal(freshLoad(given), given);
  assert.deepEqual(Object.keys(given), EXPORTS);
  for (const name of EXPORTS) assert.notEqual(given[name], native[name], `every load makes its own ${name}`);
});

test('properties already on the exports object stay; one named terminalSize is overwritten', NATIVE_ONLY, () => {
  const loaded = freshLoad({ before: 1, terminalSize: 2 });
  assert.deepEqual(Object.keys(loaded), ['before', ...EXPORTS]);
  assert.equal(loaded.before, 1);
  assert.equal(typeof loaded.terminalSize, 'function');
});

test('the package entry re-exports exactly the module exports', () => {
  const entry = require(INDEX);
  assert.deepEqual(Object.keys(entry), MODULE_FILE === undefined ? EXPORTS : Object.keys(freshLoad({})));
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
  assert.deepEqual(members, [
    'clearTexts', 'dispose', 'grapheme', 'height', 'hyperlink', 'layout', 'lostFrames', 'render', 'renderDiff',
    'resize', 'setRowOffset', 'width', 'writeRaw',
  ]);
  assert.deepEqual(Object.getOwnPropertySymbols(proto), [Symbol.dispose]);
  assert.equal(proto[Symbol.dispose], proto.dispose);
  for (const name of ['height', 'layout', 'lostFrames', 'width']) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    assert.equal(typeof descriptor.get, 'function', name);
    assert.equal(descriptor.set, undefined, name);
    assert.equal(descriptor.enumerable, true, name);
    assert.equal(descriptor.configurable, true, name);
  }
  assertMethods(proto, ['clearTexts', 'dispose', 'grapheme', 'hyperlink', 'render', 'renderDiff', 'resize', 'setRowOffset', 'writeRaw']);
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

// The package entry and its loader in a folder of their own.
function copyEntry(dir) {
  const root = path.dirname(INDEX);
  fs.copyFileSync(INDEX, path.join(dir, 'index.js'));
  for (const folder of ['loader', 'terminal']) {
    fs.cpSync(path.join(root, 'lib', folder), path.join(dir, 'lib', folder), { recursive: true });
  }
}

// The WebAssembly build (module and runtime) of this clone, if it was made.
const WASM_BUILD = process.env.CELLDELTA_WASM_DIR || path.join(path.dirname(INDEX), 'build-wasm', 'Release');
const HAVE_WASM = fs.existsSync(path.join(WASM_BUILD, 'celldelta.wasm'));

function entryEnv(vars) {
  const env = { ...process.env, ...vars };
  for (const [name, value] of Object.entries(env)) if (value === undefined) delete env[name];
  return env;
}

test('the entry explains why it has no module to give', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-entry-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  copyEntry(dir);
  const broken = path.join(dir, 'broken.node');
  fs.writeFileSync(broken, 'not a module');
  // [what, CELLDELTA_NATIVE, what standard error must say]
  const cases = [
    ['nothing built', undefined, [/Error: celldelta: no native module for \w+-\w+: the package has no prebuilt binary for it, and none was built from source\. Build it from source with: node \S+\/scripts\/build\.js \(needs CMake 3\.25/]],
    ['override names a missing file', path.join(dir, 'missing.node'), [/CELLDELTA_NATIVE names .*missing\.node, which does not exist/]],
    ['override names a broken file', broken, [/cannot load the native module .*broken\.node/, /Build it from source with: node \S+\/scripts\/build\.js/]],
    ['a prebuilt binary that does not load', undefined, [/Error: celldelta: no native module for \w+-\w+: \S+\/prebuilds\/\w+-\w+\/celldelta\.node does not load here \(.*\)\. Build it from source with: node \S+\/scripts\/build\.js/], broken],
  ];
  for (const [what, override, patterns, prebuilt] of cases) {
    await t.test(what, () => {
      const prebuiltFile = path.join(dir, 'prebuilds', `${process.platform}-${process.arch}`, 'celldelta.node');
      fs.rmSync(path.join(dir, 'prebuilds'), { recursive: true, force: true });
      if (prebuilt) {
        fs.mkdirSync(path.dirname(prebuiltFile), { recursive: true });
        fs.copyFileSync(prebuilt, prebuiltFile);
      }
      const env = entryEnv({ CELLDELTA_NATIVE: override, CELLDELTA_WASM: undefined, CELLDELTA_WASM_DIR: undefined });
      const run = () =>
        execFileSync(process.execPath, ['-e', 'require("./index.js")'], { cwd: dir, env, stdio: 'pipe' });
      assert.throws(run, (error) => {
        for (const pattern of patterns) assert.match(error.stderr.toString(), pattern);
        return true;
      });
    });
  }
});

test('the entry loads CELLDELTA_NATIVE, else the prebuilt module, else the build, else WebAssembly', { skip: !HAVE_WASM && 'no WebAssembly build' }, async (t) => {
  const GOOD = 'good';
  const BROKEN = 'broken';
  const NATIVE_MODULE = path.join(path.dirname(INDEX), 'build', 'Release', 'celldelta.node');
  // [what, CELLDELTA_NATIVE, prebuilds/<target>, build/Release, which one loads, CELLDELTA_WASM]
  const cases = [
    ['a prebuilt module wins over a build', undefined, GOOD, BROKEN, 'prebuilds'],
    ['a build stands in for a prebuilt module that cannot load', undefined, BROKEN, GOOD, 'build'],
    ['a build alone', undefined, undefined, GOOD, 'build'],
    ['CELLDELTA_NATIVE wins over both', 'override.node', BROKEN, BROKEN, 'override.node'],
    ['WebAssembly where no native module loads', undefined, BROKEN, undefined, 'wasm'],
    ['CELLDELTA_WASM=1 wins over every native module', 'override.node', GOOD, GOOD, 'wasm', '1'],
  ];
  for (const [what, override, prebuilt, built, expected, wasm] of cases) {
    await t.test(what, (tt) => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-entry-'));
      tt.after(() => fs.rmSync(dir, { recursive: true, force: true }));
      copyEntry(dir);
      fs.cpSync(WASM_BUILD, path.join(dir, 'prebuilds', 'wasm32'), { recursive: true });
      const place = (file, kind) => {
        if (kind === undefined) return;
        fs.mkdirSync(path.dirname(file), { recursive: true });
        if (kind === GOOD) fs.copyFileSync(NATIVE_MODULE, file);
        else fs.writeFileSync(file, 'not a module');
      };
      place(path.join(dir, 'prebuilds', `${process.platform}-${process.arch}`, 'celldelta.node'), prebuilt);
      place(path.join(dir, 'build', 'Release', 'celldelta.node'), built);
      if (override) place(path.join(dir, override), GOOD);
      const env = entryEnv({ CELLDELTA_NATIVE: override && path.join(dir, override), CELLDELTA_WASM: wasm, CELLDELTA_WASM_DIR: undefined });
      const out = execFileSync(
        process.execPath,
        ['-e', `const m = require("./index.js");
          const loaded = Object.keys(require.cache).find((f) => f.endsWith(".node"));
          console.log(Object.keys(m).join(), new m.Renderer(3, 2).width, loaded ? require("node:path").relative(__dirname, loaded).split("/")[0] : "wasm")`],
        { cwd: dir, env },
      );
      assert.equal(out.toString(), `terminalSize,Renderer,TerminalGuard 3 ${expected}\n`);
    });
  }
});
