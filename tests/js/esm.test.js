'use strict';
// The package entry for import: named exports and a default export that are
// the very objects require gives, and nothing else.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const native = require('./lib/native.js');

const ROOT = path.resolve(__dirname, '..', '..');

test('import gives the three exports by name and the module as default', async () => {
  const esm = await import(path.join(ROOT, 'index.mjs'));
  assert.deepEqual(Object.keys(esm).sort(), ['Renderer', 'TerminalGuard', 'default', 'terminalSize']);
  assert.equal(esm.default, require(native.INDEX));
  for (const name of ['Renderer', 'TerminalGuard', 'terminalSize']) assert.equal(esm[name], native[name], name);
});

test('the package name resolves to index.mjs for import and index.js for require', () => {
  const script = `
    import { Renderer } from 'celldelta';
    import { createRequire } from 'node:module';
    const require = createRequire(import.meta.url);
    console.log(JSON.stringify([import.meta.resolve('celldelta'), require.resolve('celldelta'),
      require('celldelta').Renderer === Renderer, new Renderer(2, 1).renderDiff(new Uint32Array(4))]));`;
  const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { cwd: ROOT, encoding: 'utf8' });
  const [imported, required, same, update] = JSON.parse(out);
  assert.equal(imported, `file://${path.join(ROOT, 'index.mjs')}`);
  assert.equal(required, path.join(ROOT, 'index.js'));
  assert.equal(same, true);
  assert.equal(update, '\x1b[0m\x1b[1;1H\x1b[38;5;0m\x1b[48;5;0m  ');
});
