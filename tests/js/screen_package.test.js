'use strict';
// celldelta/screen as users reach it: by the package name, from CommonJS and
// from an ES module (the same class), typed for both, and packed.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { FrameClock } = require('../../lib/screen/frame-clock.js');

const ROOT = path.resolve(__dirname, '..', '..');
const TSC = path.join(ROOT, 'node_modules', '.bin', 'tsc');

const run = (command, args) => {
  const r = spawnSync(command, args, { cwd: ROOT, encoding: 'utf8' });
  assert.ifError(r.error);
  assert.equal(r.status, 0, `${command} ${args.join(' ')}:\n${r.stdout}${r.stderr}`);
  return r.stdout;
};

test('require and import of celldelta/screen give the same Screen', async () => {
  const required = require('celldelta/screen');
  const imported = await import('celldelta/screen');
  assert.deepEqual(Object.keys(required), ['Screen']);
  assert.equal(imported.Screen, required.Screen);
  assert.equal(require.resolve('celldelta/screen'), path.join(ROOT, 'lib', 'screen', 'index.js'));
});

test('the declarations compile for import and for require under --strict', () => {
  run(TSC, ['--noEmit', '--strict', '--noUnusedLocals', '--module', 'nodenext', '--target', 'es2022', '--types', '',
    'tests/types/screen_usage.mts', 'tests/types/screen_usage.cts']);
});

test('the package ships the screen entry and every module it loads', () => {
  const [packed] = JSON.parse(run('npm', ['pack', '--dry-run', '--json', '--ignore-scripts']));
  const files = new Set(packed.files.map((f) => f.path));
  for (const entry of ['index.js', 'index.mjs', 'index.d.ts', 'index.d.mts']) assert.ok(files.has(`lib/screen/${entry}`), entry);
  const loaded = run(process.execPath, ['-e', `
    require('celldelta/screen');
    console.log(Object.keys(require.cache).map((f) => require('node:path').relative(process.cwd(), f)).join('\\n'));
  `]).trim().split('\n');
  // The binary, and the WebAssembly build with its runtime, are made when packing.
  const made = (file) => file.endsWith('.node') || file.startsWith('build-wasm/');
  for (const module of loaded.filter((file) => !made(file))) assert.ok(files.has(module), `${module} is loaded but not packed`);
});

test('a Screen with no terminal to enter throws, and leaves no listener behind', () => {
  const script = `
    const { Screen } = require('celldelta/screen');
    const before = ['SIGTERM', 'SIGHUP', 'SIGWINCH', 'exit'].map((name) => process.listenerCount(name));
    let error;
    try { new Screen(); } catch (e) { error = e; }
    const after = ['SIGTERM', 'SIGHUP', 'SIGWINCH', 'exit'].map((name) => process.listenerCount(name));
    console.log(JSON.stringify({ code: error?.code, same: JSON.stringify(before) === JSON.stringify(after) }));`;
  const r = spawnSync(process.execPath, ['-e', script], { cwd: ROOT, encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'], detached: true });
  assert.deepEqual(JSON.parse(r.stdout), { code: 'GenericFailure', same: true });
});

test('bad screen options are refused before the terminal is touched', () => {
  // Without a terminal the guard would throw GenericFailure: these come first.
  const script = `
    const { Screen } = require('celldelta/screen');
    // Node fires a timer of 2^31 ms or more after 1 ms: 4e-7 fps would draw at once.
    const cases = [{ fps: 0 }, { fps: 4e-7 }, { layout: 'truecolor' }, { draw: 1 }, { synchronized: 'yes' }, { synchronized: 1 }];
    console.log(JSON.stringify(cases.map((options) => {
      try { new Screen(options); return null; } catch (e) { return [e.name, e.message]; }
    })));
    // The slowest rate a timer keeps passes, to the guard.
    try { new Screen({ fps: 1000 / (2 ** 31 - 1) }); } catch (e) { console.log(JSON.stringify(e.code)); }`;
  const r = spawnSync(process.execPath, ['-e', script], { cwd: ROOT, encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'], detached: true });
  const [refused, slowest] = r.stdout.trim().split('\n').map((line) => JSON.parse(line));
  assert.equal(slowest, 'GenericFailure');
  // The clock refuses such a rate itself, whoever makes it.
  assert.throws(() => new FrameClock(4e-7, () => {}), RangeError);
  new FrameClock(1000 / (2 ** 31 - 1), () => {}).stop();
  assert.deepEqual(refused, [
    ['RangeError', 'Screen: fps must be a number of frames per second above 0, got 0'],
    ['RangeError', 'Screen: fps must be a number of frames per second from 4.656612875245797e-7 (one frame in 2147483647 ms) up, got 4e-7'],
    ['RangeError', "Screen: layout must be 'basic' or 'rgb', got truecolor"],
    ['TypeError', 'Screen: draw must be a function'],
    ['TypeError', "Screen: synchronized must be true, false or 'auto', got yes"],
    ['TypeError', "Screen: synchronized must be true, false or 'auto', got 1"],
  ]);
});
