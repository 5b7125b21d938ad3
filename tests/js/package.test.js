'use strict';
// The package as users get it: `npm pack`, installed into an empty project
// (which compiles the module through the install script), loaded by name,
// and drawing a frame. Slow by nature: the install compiles the sources.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const TSC = path.join(ROOT, 'node_modules', '.bin', 'tsc');
const NPM = 'npm';

// What a fresh shell would have: no module override, and none of the npm_*
// variables that `npm test` hands its scripts (they name this project).
function cleanEnv() {
  const keep = new Set(['npm_config_cache', 'npm_config_registry', 'npm_config_userconfig']);
  const env = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (key === 'CELLDELTA_NATIVE' || (key.toLowerCase().startsWith('npm_') && !keep.has(key.toLowerCase()))) continue;
    env[key] = value;
  }
  return env;
}

function run(command, args, cwd) {
  const r = spawnSync(command, args, { cwd, env: cleanEnv(), encoding: 'utf8', maxBuffer: 64 << 20 });
  assert.ifError(r.error);
  assert.equal(r.status, 0, `${command} ${args.join(' ')} failed:\n${r.stdout}\n${r.stderr}`);
  return r.stdout;
}

// Executables that CMake makes only for a checkout with tests/ and bench/.
function checkoutOnlyTargets(buildDir) {
  return fs.readdirSync(buildDir).filter((name) => /_tests$|_bench$/.test(name));
}

const FRAME_SCRIPT = `
const { Renderer } = require('celldelta');
const cells = new Uint32Array(['h', 'i'].flatMap((ch) => [ch.codePointAt(0), 255 | (255 << 8)]));
const update = new Renderer(2, 1).renderDiff(cells);
const loaded = Object.keys(require.cache).filter((file) => file.endsWith('.node'));
console.log(JSON.stringify({ entry: require.resolve('celldelta'), loaded, update }));
`;

const TYPES_SCRIPT = `import { Renderer, TerminalGuard, terminalSize, type TerminalSize } from 'celldelta';
const update: string = new Renderer(2, 1).renderDiff(new Uint32Array(4));
const size: TerminalSize = terminalSize();
void [update, size, TerminalGuard];
`;

function drawFrame(project) {
  return JSON.parse(run(process.execPath, ['-e', FRAME_SCRIPT], project));
}

test('npm pack gives a package that installs, builds and draws in an empty project', { timeout: 600_000 }, (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-pack-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));

  const [packed] = JSON.parse(run(NPM, ['pack', '--json', '--pack-destination', dir], ROOT));
  const files = packed.files.map((f) => f.path);
  for (const needed of ['package.json', 'index.js', 'index.d.ts', 'CMakeLists.txt', 'scripts/build.js',
    'src/render/char_width_table.inc', 'src/render/frame_encoder.cpp', 'src/module/module_entry.cpp']) {
    assert.ok(files.includes(needed), `the package lacks ${needed}`);
  }
  const sources = fs.readdirSync(path.join(ROOT, 'src'), { recursive: true }).map((f) => `src/${f}`);
  for (const source of sources.filter((f) => /\.(cpp|hpp|inc)$/.test(f))) {
    assert.ok(files.includes(source), `the package lacks ${source}`);
  }
  const stray = files.filter((f) => /^(tests|bench|examples|build[^/]*|node_modules)\//.test(f));
  assert.deepEqual(stray, [], 'tests, benchmarks, examples and build output stay out');

  const project = path.join(dir, 'project');
  fs.mkdirSync(project);
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'consumer', version: '1.0.0', private: true }));
  run(NPM, ['install', path.join(dir, packed.filename), '--prefer-offline', '--no-audit', '--no-fund'], project);

  const installed = path.join(project, 'node_modules', 'celldelta');
  const built = path.join(installed, 'build', 'Release', 'celldelta.node');
  assert.ok(fs.existsSync(built), 'the install script builds build/Release/celldelta.node');
  assert.ok(!fs.existsSync(path.join(installed, 'tests')) && !fs.existsSync(path.join(installed, 'bench')));
  assert.deepEqual(checkoutOnlyTargets(path.join(installed, 'build')), [], 'no test or benchmark targets without their folders');

  const drawn = drawFrame(project);
  assert.equal(drawn.entry, path.join(installed, 'index.js'));
  assert.deepEqual(drawn.loaded, [built]);
  assert.equal(drawn.update, '\x1b[0m\x1b[1;1Hhi');

  // The declarations ship and are found by the package name.
  fs.writeFileSync(path.join(project, 'main.ts'), TYPES_SCRIPT);
  run(TSC, ['--noEmit', '--strict', '--module', 'nodenext', '--target', 'es2022', '--types', '', 'main.ts'], project);

  // A prebuilt binary, when one ships, wins over a build.
  const prebuilt = path.join(installed, 'prebuilds', `${process.platform}-${process.arch}`, 'celldelta.node');
  fs.mkdirSync(path.dirname(prebuilt), { recursive: true });
  fs.renameSync(built, prebuilt);
  const fromPrebuilt = drawFrame(project);
  assert.deepEqual(fromPrebuilt.loaded, [prebuilt]);
  assert.equal(fromPrebuilt.update, '\x1b[0m\x1b[1;1Hhi');
});
