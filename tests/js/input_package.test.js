'use strict';
// celldelta/input as users reach it: by the package name, from CommonJS and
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

test('require and import of celldelta/input give the same InputDecoder, readInput and queryTerminal', async () => {
  const required = require('celldelta/input');
  const imported = await import('celldelta/input');
  assert.deepEqual(Object.keys(required).sort(), ['InputDecoder', 'queryTerminal', 'readInput']);
  for (const name of Object.keys(required)) assert.equal(imported[name], required[name], name);
  assert.equal(require.resolve('celldelta/input'), path.join(ROOT, 'lib', 'input', 'index.js'));
});

test('the declarations compile for import and for require under --strict', () => {
  run(TSC, ['--noEmit', '--strict', '--module', 'nodenext', '--target', 'es2022', '--types', '',
    'tests/types/input_usage.mts', 'tests/types/input_usage.cts']);
});

test('the package ships the input entry and its modules', () => {
  const [packed] = JSON.parse(run('npm', ['pack', '--dry-run', '--json', '--ignore-scripts']));
  const files = packed.files.map((f) => f.path);
  for (const needed of ['index.js', 'index.mjs', 'index.d.ts', 'index.d.mts'].map((f) => `lib/input/${f}`)) assert.ok(files.includes(needed), needed);
  const required = [...run(process.execPath, ['-e', `
    require('./lib/input/index.js');
    console.log(Object.keys(require.cache).map((f) => require('node:path').relative(process.cwd(), f)).join('\\n'));
  `]).trim().split('\n')];
  for (const module of required) assert.ok(files.includes(module), `${module} is loaded but not packed`);
});
