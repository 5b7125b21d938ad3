'use strict';
// The binaries that ship in the package: one per target, stripped, for the
// right machine, exporting the module entry, and loadable on older
// distributions: no symbol version newer than glibc 2.28 and libstdc++'s
// GLIBCXX_3.4.25 (what Debian 10 and RHEL 8 have). Read from each binary's
// dynamic symbol table; scripts/prebuild.js makes them when they are missing.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const TARGETS = { 'linux-x64': 'Advanced Micro Devices X86-64', 'linux-arm64': 'AArch64' };
const LIMITS = { GLIBC: '2.28', GLIBCXX: '3.4.25' };

const readelf = (...args) => execFileSync('readelf', ['-W', ...args], { encoding: 'utf8' });

// The highest version the binary needs from each of the libraries in LIMITS.
function neededVersions(file) {
  const highest = {};
  for (const [, library, version] of readelf('--dyn-syms', file).matchAll(/@(GLIBCXX|GLIBC)_([\d.]+)/g)) {
    if (!highest[library] || compareVersions(version, highest[library]) > 0) highest[library] = version;
  }
  return highest;
}

function compareVersions(a, b) {
  const [x, y] = [a, b].map((v) => v.split('.').map(Number));
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    if ((x[i] ?? 0) !== (y[i] ?? 0)) return (x[i] ?? 0) - (y[i] ?? 0);
  }
  return 0;
}

function tooNew(file) {
  return Object.entries(neededVersions(file))
    .filter(([library, version]) => compareVersions(version, LIMITS[library]) > 0)
    .map(([library, version]) => `${library}_${version}`);
}

const prebuilt = (target) => path.join(ROOT, 'prebuilds', target, 'celldelta.node');

test.before(() => {
  const missing = Object.keys(TARGETS).filter((target) => !fs.existsSync(prebuilt(target)));
  if (missing.length > 0) execFileSync(process.execPath, [path.join(ROOT, 'scripts', 'prebuild.js'), ...missing], { stdio: 'inherit' });
});

test('each prebuilt binary is a stripped module for its machine, old enough for older distributions', () => {
  for (const [target, machine] of Object.entries(TARGETS)) {
    const file = prebuilt(target);
    assert.match(readelf('-h', file), new RegExp(`Machine:\\s+${machine}\\n`), target);
    const sections = readelf('-S', file);
    assert.doesNotMatch(sections, /\.symtab|\.debug_/, `${target} is stripped`);
    const exported = readelf('--dyn-syms', file).split('\n').filter((line) => / FUNC +GLOBAL .* \d+ napi_register_module_v1$/.test(line));
    assert.equal(exported.length, 1, `${target} exports napi_register_module_v1`);
    const versions = neededVersions(file);
    assert.ok(versions.GLIBC && versions.GLIBCXX, `${target} needs versioned symbols: ${JSON.stringify(versions)}`);
    assert.deepEqual(tooNew(file), [], `${target} needs ${JSON.stringify(versions)}`);
  }
});

test('the check finds a symbol version newer than the limit', (t) => {
  // arc4random came with glibc 2.36.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-elf-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const source = path.join(dir, 'new.cpp');
  fs.writeFileSync(source, '#include <cstdlib>\nextern "C" unsigned pick() { return arc4random(); }\n');
  execFileSync('g++', ['-shared', '-fPIC', '-o', path.join(dir, 'new.so'), source]);
  assert.deepEqual(tooNew(path.join(dir, 'new.so')), ['GLIBC_2.36']);
});

test('the prebuilt binary for this machine loads and draws', () => {
  const file = prebuilt(`${process.platform}-${process.arch}`);
  const holder = { exports: {} };
  process.dlopen(holder, file);
  const cells = new Uint32Array(['o', 'k'].flatMap((ch) => [ch.codePointAt(0), 255 | (255 << 8)]));
  assert.equal(new holder.exports.Renderer(2, 1).renderDiff(cells), '\x1b[0m\x1b[1;1Hok');
});
