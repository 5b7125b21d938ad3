'use strict';
// The type declarations: a program that uses every export compiles under
// --strict (and its misuses stay errors), and the values they declare are
// the ones the module really exports.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const native = require('./lib/native.js');

const ROOT = path.resolve(__dirname, '..', '..');
const TSC = path.join(ROOT, 'node_modules', '.bin', 'tsc');
const DECLARATIONS = path.join(ROOT, 'index.d.ts');

test('tests/types/usage.ts compiles with tsc --noEmit --strict against index.d.ts', () => {
  const r = spawnSync(TSC, ['-p', path.join(ROOT, 'tests', 'types', 'tsconfig.json'), '--noEmit', '--strict'], {
    cwd: ROOT,
    encoding: 'utf8',
  });
  assert.ifError(r.error);
  assert.equal(r.status, 0, `tsc reported:\n${r.stdout}${r.stderr}`);
});

test('the terminal writer is taken by Ink\'s render and by log-update as their stream, without a cast', () => {
  const r = spawnSync(TSC, ['-p', path.join(ROOT, 'tests', 'types', 'ink', 'tsconfig.json')], { cwd: ROOT, encoding: 'utf8' });
  assert.ifError(r.error);
  assert.equal(r.status, 0, `tsc reported:\n${r.stdout}${r.stderr}`);
});

test('the declared classes and functions are exactly the exports, of the declared kind', () => {
  const source = fs.readFileSync(DECLARATIONS, 'utf8');
  const declared = [...source.matchAll(/^export declare (class|function) (\w+)/gm)].map(([, , name]) => name);
  const exported = Object.keys(require(native.INDEX));
  assert.deepEqual([...declared].sort(), [...exported].sort());
  for (const name of declared) assert.equal(typeof native[name], 'function', name);
});
