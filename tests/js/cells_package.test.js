'use strict';
// celldelta/cells as a package entry: its declarations compile from both
// module systems and declare what it exports, and the package ships it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const TSC = path.join(ROOT, 'node_modules', '.bin', 'tsc');

test('tests/types/cells compiles under --strict against the package name', () => {
  const r = spawnSync(TSC, ['-p', path.join(ROOT, 'tests', 'types', 'cells', 'tsconfig.json')], { cwd: ROOT, encoding: 'utf8' });
  assert.ifError(r.error);
  assert.equal(r.status, 0, `tsc reported:\n${r.stdout}${r.stderr}`);
});

test('lib/cells/index.d.ts declares exactly the exports, of the declared kind', () => {
  const source = fs.readFileSync(path.join(ROOT, 'lib', 'cells', 'index.d.ts'), 'utf8');
  const declared = [...source.matchAll(/^export declare (?:class|function|const) (\w+)/gm)].map(([, name]) => name);
  const cells = require('../../lib/cells/index.js');
  assert.deepEqual([...declared].sort(), Object.keys(cells).sort());
});

test('the package ships the entry, its ES module, both declarations and the width data', () => {
  const r = spawnSync('npm', ['pack', '--dry-run', '--json', '--ignore-scripts'], { cwd: ROOT, encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const files = new Set(JSON.parse(r.stdout)[0].files.map((file) => file.path));
  for (const file of ['index.js', 'index.mjs', 'index.d.ts', 'index.d.mts', 'graphemes.js', 'char-width-table.js'].map((f) => `lib/cells/${f}`)) {
    assert.ok(files.has(file), `${file} is packed`);
  }
});
