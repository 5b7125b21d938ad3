'use strict';
// celldelta/ansi as users reach it: by the package name, from CommonJS and
// from an ES module (the same objects), typed for both, and packed.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const TSC = path.join(ROOT, 'node_modules', '.bin', 'tsc');

const run = (command, args) => {
  const r = spawnSync(command, args, { cwd: ROOT, encoding: 'utf8' });
  assert.ifError(r.error);
  assert.equal(r.status, 0, `${command} ${args.join(' ')}:\n${r.stdout}${r.stderr}`);
  return r.stdout;
};

test('require and import of celldelta/ansi give the same putAnsi, createTerminalWriter and TerminalWriter', async () => {
  const required = require('celldelta/ansi');
  const imported = await import('celldelta/ansi');
  assert.deepEqual(Object.keys(required).sort(), ['TerminalWriter', 'createTerminalWriter', 'putAnsi']);
  for (const name of Object.keys(required)) assert.equal(imported[name], required[name], name);
  assert.equal(require.resolve('celldelta/ansi'), path.join(ROOT, 'lib', 'ansi', 'index.js'));
});

test('the declarations compile for import and for require under --strict', () => {
  run(TSC, ['--noEmit', '--strict', '--module', 'nodenext', '--target', 'es2022', '--types', '',
    'tests/types/ansi_usage.mts', 'tests/types/ansi_usage.cts']);
});

test('the package ships the ansi entry and every module it loads', () => {
  const [packed] = JSON.parse(run('npm', ['pack', '--dry-run', '--json', '--ignore-scripts']));
  const files = packed.files.map((f) => f.path);
  for (const needed of ['index.js', 'index.mjs', 'index.d.ts', 'index.d.mts'].map((f) => `lib/ansi/${f}`)) assert.ok(files.includes(needed), needed);
  const loaded = run(process.execPath, ['-e', `
    require('./lib/ansi/index.js');
    console.log(Object.keys(require.cache).map((f) => require('node:path').relative(process.cwd(), f)).join('\\n'));
  `]).trim().split('\n').filter((file) => !file.startsWith('build'));
  for (const module of loaded) assert.ok(files.includes(module), `${module} is loaded but not packed`);
});
