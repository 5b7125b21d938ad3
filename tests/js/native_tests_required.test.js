'use strict';
// `npm test` configures with CELLDELTA_REQUIRE_TESTS: without GoogleTest or
// Google Benchmark the configuration fails and names the packages to install,
// instead of passing with the native tests left out.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');

test('a test build without its libraries fails, naming the packages', async (t) => {
  // [what is hidden from CMake, the packages the message must name, those it must not]
  const cases = [
    [['GTest'], ['libgtest-dev', 'libgmock-dev'], ['libbenchmark-dev']],
    [['benchmark'], ['libbenchmark-dev'], ['libgtest-dev']],
    [['GTest', 'benchmark'], ['libgtest-dev', 'libgmock-dev', 'libbenchmark-dev'], []],
  ];
  for (const [hidden, named, notNamed] of cases) {
    await t.test(`without ${hidden.join(' and ')}`, (tt) => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-cmake-'));
      tt.after(() => fs.rmSync(dir, { recursive: true, force: true }));
      const r = spawnSync('cmake', ['-S', ROOT, '-B', dir, '-DCELLDELTA_REQUIRE_TESTS=ON',
        ...hidden.map((name) => `-DCMAKE_DISABLE_FIND_PACKAGE_${name}=ON`)], { encoding: 'utf8' });
      assert.notEqual(r.status, 0, r.stdout);
      const message = r.stderr.replace(/\s+/g, ' ');
      assert.match(message, /celldelta: the native tests need GoogleTest and Google Benchmark/);
      for (const name of named) assert.ok(message.includes(name), `${name} in: ${message}`);
      for (const name of notNamed) assert.ok(!message.includes(name), `not ${name} in: ${message}`);
    });
  }
});
