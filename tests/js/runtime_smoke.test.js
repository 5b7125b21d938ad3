'use strict';
// The smoke test that CI also runs under Bun and Deno, here under this Node.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const SMOKE = path.resolve(__dirname, '..', 'runtimes', 'smoke.mjs');

test('the runtime smoke test passes under this Node', () => {
  const r = spawnSync(process.execPath, [SMOKE], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  assert.equal(r.status, 0, `${r.stdout}\n${r.stderr}`);
  assert.match(r.stdout, /^smoke: 5 passed, 0 failed$/m);
});
