'use strict';
// The package as a user gets it: `npm pack` (which makes both prebuilt
// binaries), then installed with npm 12, pnpm and yarn into empty projects
// on a PATH with no build tools at all. Each install must succeed without a
// warning about the package (it has no install script to block), and the
// package must work at once: by require, by named import, under a strict
// type check, and running its demo through `npx`. Then where no prebuilt
// binary loads: require names the platform and the one command that builds
// from source, and that command names in one line what a build lacks, or,
// with the tools there, builds a module that require then loads.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const TSC = path.join(ROOT, 'node_modules', '.bin', 'tsc');
const TARGET = `${process.platform}-${process.arch}`;
const BUILD_TOOLS = ['cmake', 'g++', 'gcc', 'cc', 'c++'];

// A package manager's script: from its environment variable (set by .ci/run)
// or the CI cache, installed there once from the npm registry.
function cachedCli(variable, folder, wanted, cliPath) {
  if (process.env[variable]) return process.env[variable];
  const cache = path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache'), 'celldelta-ci', folder);
  const cli = path.join(cache, 'node_modules', ...cliPath.split('/'));
  if (!fs.existsSync(cli)) {
    fs.mkdirSync(cache, { recursive: true });
    fs.writeFileSync(path.join(cache, 'package.json'), '{"private":true}\n');
    run('npm', ['install', '--prefix', cache, '--no-audit', '--no-fund', wanted], { cwd: cache });
  }
  return cli;
}

const npm12 = () => cachedCli('CELLDELTA_NPM12', 'npm-12', 'npm@12', 'npm/bin/npm-cli.js');
const pnpm = () => cachedCli('CELLDELTA_PNPM', 'pnpm', 'pnpm@latest', 'pnpm/bin/pnpm.mjs');
const yarn = () => cachedCli('CELLDELTA_YARN', 'yarn-berry', '@yarnpkg/cli-dist@latest', '@yarnpkg/cli-dist/bin/yarn.js');

// Lines of an install's output that warn about this package: a blocked or
// ignored build, a script that could not run, "Done with warnings".
function warningsAboutPackage(output) {
  return output.split('\n').filter((line) =>
    /done with warnings/i.test(line) || (/celldelta/i.test(line) && /warn|ignored|blocked|script|build|YN0004|YN0007/i.test(line)));
}

function consumerProject(dir, name) {
  const project = path.join(dir, name);
  fs.mkdirSync(project);
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'consumer', version: '1.0.0', private: true }));
  return project;
}

// What a fresh shell would have: no module override, and none of the npm_*
// variables that `npm test` hands its scripts (they name this project).
function cleanEnv(extra = {}) {
  const keep = new Set(['npm_config_cache', 'npm_config_registry', 'npm_config_userconfig']);
  const env = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (key === 'CELLDELTA_NATIVE' || key.startsWith('CELLDELTA_WASM') || key === 'CXX' || (key.toLowerCase().startsWith('npm_') && !keep.has(key.toLowerCase()))) continue;
    env[key] = value;
  }
  return { ...env, ...extra };
}

function spawn(command, args, { cwd, env = {} }) {
  const r = spawnSync(command, args, { cwd, env: cleanEnv(env), encoding: 'utf8', maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'pipe'] });
  assert.ifError(r.error);
  return r;
}

function run(command, args, options) {
  const r = spawn(command, args, options);
  assert.equal(r.status, 0, `${command} ${args.join(' ')} failed:\n${r.stdout}\n${r.stderr}`);
  return r.stdout;
}

// A folder for PATH holding links to the named programs only.
function toolDir(dir, tools) {
  fs.mkdirSync(dir, { recursive: true });
  for (const [name, target] of Object.entries(tools)) fs.symlinkSync(target, path.join(dir, name));
  return dir;
}

// The npm that came with this machine's Node, where it is another than npm 12.
function systemNpm() {
  const found = which('npm');
  if (found === undefined) return [];
  const cli = fs.realpathSync(found);
  return cli.endsWith('npm-cli.js') && cli !== npm12() ? [cli] : [];
}

function which(name) {
  const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
  return r.status === 0 ? r.stdout.trim() : undefined;
}

const REQUIRE_SCRIPT = `
const { Renderer, TerminalGuard, terminalSize } = require('celldelta');
const cells = new Uint32Array(['h', 'i'].flatMap((ch) => [ch.codePointAt(0), 255 | (255 << 8)]));
const loaded = Object.keys(require.cache).filter((file) => file.endsWith('.node'));
console.log(JSON.stringify({ entry: require.resolve('celldelta'), loaded, update: new Renderer(2, 1).renderDiff(cells),
  kinds: [typeof TerminalGuard, typeof terminalSize] }));
`;

const IMPORT_SCRIPT = `
import celldelta, { Renderer, TerminalGuard, terminalSize } from 'celldelta';
const cells = new Uint32Array(['h', 'i'].flatMap((ch) => [ch.codePointAt(0), 255 | (255 << 8)]));
console.log(JSON.stringify({ entry: import.meta.resolve('celldelta'), update: new Renderer(2, 1).renderDiff(cells),
  same: celldelta.Renderer === Renderer && celldelta.TerminalGuard === TerminalGuard && celldelta.terminalSize === terminalSize }));
`;

const TYPES_CJS = `import { Renderer, TerminalGuard, terminalSize, type TerminalSize } from 'celldelta';
const update: string = new Renderer(2, 1).renderDiff(new Uint32Array(4));
const size: TerminalSize = terminalSize();
void [update, size, TerminalGuard];
`;

const TYPES_ESM = `import celldelta, { Renderer, type CellArray } from 'celldelta';
const cells: CellArray = new Uint32Array(4);
const update: string = new Renderer(2, 1).renderDiff(cells);
const size: { cols: number; rows: number } = celldelta.terminalSize();
// @ts-expect-error renderDiff takes a Uint32Array
new Renderer(2, 1).renderDiff([1, 2]);
void [update, size];
`;

test('the packed package installs with npm 12 and no build tools, and works at once', { timeout: 600_000 }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-pack-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const npm = npm12();

  // The JSON report follows what prepack (the prebuilt binaries) printed.
  const report = run('npm', ['pack', '--json', '--pack-destination', dir], { cwd: ROOT });
  const [packed] = JSON.parse(report.slice(report.search(/^\[$/m)));
  const files = packed.files.map((f) => f.path);
  for (const needed of ['package.json', 'index.js', 'index.mjs', 'index.d.ts', 'index.d.mts', 'CMakeLists.txt',
    'scripts/build.js', 'prebuilds/linux-x64/celldelta.node', 'prebuilds/linux-arm64/celldelta.node',
    'prebuilds/wasm32/celldelta.wasm', 'prebuilds/wasm32/emnapi.cjs', 'prebuilds/wasm32/emnapi.LICENSE',
    'prebuilds/wasm32/celldelta.wasm.LICENSE', 'lib/loader/index.js',
    'examples/demo.js', 'examples/lib/options.js', 'examples/counter.js', 'examples/ink.mjs',
    'docs/api.md', 'docs/development.md', 'docs/performance.md', 'src/render/char_width_table.inc',
    'src/render/frame_encoder.cpp', 'src/module/module_entry.cpp']) {
    assert.ok(files.includes(needed), `the package lacks ${needed}`);
  }
  const sources = fs.readdirSync(path.join(ROOT, 'src'), { recursive: true }).map((f) => `src/${f}`);
  for (const source of sources.filter((f) => /\.(cpp|hpp|inc)$/.test(f))) {
    assert.ok(files.includes(source), `the package lacks ${source}`);
  }
  // Every file the README and the docs link is in the package, so that the
  // links resolve where it is installed; the repository is named for the rest.
  for (const page of files.filter((f) => /^(README|docs\/.*)\.md$/.test(f))) {
    for (const [, target] of fs.readFileSync(path.join(ROOT, page), 'utf8').matchAll(/\]\(([^)#:\s]+)(#[^)]*)?\)/g)) {
      const linked = path.posix.normalize(path.posix.join(path.posix.dirname(page), target));
      assert.ok(files.includes(linked), `${page} links ${target}, which the package lacks`);
    }
  }
  const manifest = JSON.parse(fs.readFileSync(path.join(ROOT, 'package.json'), 'utf8'));
  for (const field of ['homepage', 'repository', 'bugs']) assert.ok(manifest[field], `package.json has no ${field}`);
  const stray = files.filter((f) => /^(tests|bench|cmake|build[^/]*|node_modules)\/|\.partial$/.test(f));
  assert.deepEqual(stray, [], 'tests, benchmarks, build output and build-only files stay out');

  // No build tool on PATH: only node and a shell.
  const bare = toolDir(path.join(dir, 'bin'), { node: process.execPath, sh: which('sh') });
  const PATH = bare;
  for (const tool of BUILD_TOOLS) {
    assert.notEqual(spawnSync('sh', ['-c', `command -v ${tool}`], { env: { PATH } }).status, 0, `${tool} is not on PATH`);
  }
  const tarball = path.join(dir, packed.filename);
  const project = consumerProject(dir, 'project');
  const npmOutput = run(process.execPath, [npm, 'install', tarball, '--no-audit', '--no-fund', '--prefer-offline'],
    { cwd: project, env: { PATH } });
  assert.deepEqual(warningsAboutPackage(npmOutput), []);
  const installed = path.join(project, 'node_modules', 'celldelta');
  assert.ok(!fs.existsSync(path.join(installed, 'build')), 'nothing was built');

  // [manager, its script, arguments that add the tarball, options for node to find packages]
  const managers = [
    ['pnpm', pnpm(), ['add', tarball], []],
    // npm 11 warns about any lifecycle script of a package it installs.
    ...systemNpm().map((cli) => ['npm on PATH', cli, ['install', tarball, '--no-audit', '--no-fund', '--prefer-offline'], []]),
    // Plug'n'Play, yarn's default: node finds packages through .pnp.cjs.
    ['yarn', yarn(), ['add', `celldelta@file:${tarball}`], ['--require', './.pnp.cjs']],
  ];
  for (const [name, cli, args, nodeOptions] of managers) {
    await t.test(`${name} installs it without a warning about it, and it works at once`, () => {
      const consumer = consumerProject(dir, name);
      // yarn takes a folder without a lockfile for part of a larger project.
      fs.writeFileSync(path.join(consumer, 'yarn.lock'), '');
      const r = spawn(process.execPath, [cli, ...args], { cwd: consumer, env: { PATH, HOME: dir } });
      const output = `${r.stdout}${r.stderr}`;
      assert.equal(r.status, 0, output);
      assert.deepEqual(warningsAboutPackage(output), [], output);
      const drawn = JSON.parse(run(process.execPath, [...nodeOptions, '-e', REQUIRE_SCRIPT], { cwd: consumer, env: { PATH } }));
      assert.equal(drawn.update, '\x1b[0m\x1b[1;1Hhi');
      assert.deepEqual(drawn.loaded.map((file) => path.relative(path.dirname(drawn.entry), file)), [path.join('prebuilds', TARGET, 'celldelta.node')]);
    });
  }

  // Under Plug'n'Play node resolves an import only through yarn's loader,
  // which yarn writes for a package without "type": "module" only when told.
  await t.test('yarn with pnpEnableEsmLoader: a named import works through yarn node', () => {
    const consumer = consumerProject(dir, 'yarn-esm');
    fs.writeFileSync(path.join(consumer, 'yarn.lock'), '');
    fs.writeFileSync(path.join(consumer, '.yarnrc.yml'), 'pnpEnableEsmLoader: true\n');
    const r = spawn(process.execPath, [yarn(), 'add', `celldelta@file:${tarball}`], { cwd: consumer, env: { PATH, HOME: dir } });
    const output = `${r.stdout}${r.stderr}`;
    assert.equal(r.status, 0, output);
    // The one warning is yarn's own, that its ESM loader is experimental.
    const warnings = output.split('\n').filter((line) => /YN\d{4}/.test(line) && !/YN0000|YN0085/.test(line));
    assert.deepEqual(warnings.map((line) => /YN\d{4}/.exec(line)[0]), ['YN0092'], output);
    const drawn = JSON.parse(run(process.execPath, [yarn(), 'node', '--input-type=module', '-e', IMPORT_SCRIPT], { cwd: consumer, env: { PATH, HOME: dir } }));
    assert.equal(drawn.update, '\x1b[0m\x1b[1;1Hhi');
    assert.equal(drawn.same, true);
    assert.match(drawn.entry, /^file:\/\/.*\/node_modules\/celldelta\/index\.mjs$/);
  });

  await t.test('require loads the prebuilt binary', () => {
    const drawn = JSON.parse(run(process.execPath, ['-e', REQUIRE_SCRIPT], { cwd: project, env: { PATH } }));
    assert.deepEqual(drawn, {
      entry: path.join(installed, 'index.js'),
      loaded: [path.join(installed, 'prebuilds', TARGET, 'celldelta.node')],
      update: '\x1b[0m\x1b[1;1Hhi',
      kinds: ['function', 'function'],
    });
  });

  await t.test('a named import works', () => {
    const drawn = JSON.parse(run(process.execPath, ['--input-type=module', '-e', IMPORT_SCRIPT], { cwd: project, env: { PATH } }));
    assert.deepEqual(drawn, { entry: `file://${path.join(installed, 'index.mjs')}`, update: '\x1b[0m\x1b[1;1Hhi', same: true });
  });

  await t.test('a strict type check passes for require and for import', () => {
    fs.writeFileSync(path.join(project, 'main.ts'), TYPES_CJS);
    fs.writeFileSync(path.join(project, 'main.mts'), TYPES_ESM);
    run(TSC, ['--noEmit', '--strict', '--module', 'nodenext', '--target', 'es2022', '--types', '', 'main.ts', 'main.mts'],
      { cwd: project, env: { PATH } });
  });

  await t.test('npx celldelta-demo prints its summary into a pipe', () => {
    const out = run(process.execPath, [path.join(path.dirname(npm), 'npx-cli.js'), '--no-install', 'celldelta-demo', '--frames', '5'],
      { cwd: project, env: { PATH } });
    assert.match(out, /^frames: 5 of 100x30 cells/m);
    assert.match(out, /^saved: [\d.]+%$/m);
    assert.ok(!out.includes('\x1b'), 'no escape sequence in a pipe');
  });

  await t.test('with no prebuilt binary that loads, require takes the WebAssembly build, else names the command that builds from source, and it works', async (tt) => {
    const script = path.join(installed, 'scripts', 'build.js');
    const prebuilt = path.join(installed, 'prebuilds', TARGET, 'celldelta.node');
    const good = fs.readFileSync(prebuilt);
    const wasmDir = path.join(installed, 'prebuilds', 'wasm32');
    const wasmAside = `${wasmDir}.aside`;

    await tt.test('require falls back to the WebAssembly build, with no word on standard error', () => {
      for (const binary of [undefined, Buffer.from('not a module')]) {
        if (binary) fs.writeFileSync(prebuilt, binary);
        else fs.rmSync(prebuilt, { force: true });
        const r = spawn(process.execPath, ['-e', REQUIRE_SCRIPT], { cwd: project, env: { PATH } });
        assert.equal(r.status, 0, r.stderr);
        assert.equal(r.stderr, '');
        const drawn = JSON.parse(r.stdout);
        assert.deepEqual(drawn.loaded, []);
        assert.equal(drawn.update, '\x1b[0m\x1b[1;1Hhi');
      }
      // The rest is about a package without it.
      fs.renameSync(wasmDir, wasmAside);
    });
    const oldCmake = path.join(dir, 'old-cmake');
    fs.writeFileSync(oldCmake, '#!/bin/sh\necho "cmake version 3.22.1"\n', { mode: 0o755 });
    const cmake = which('cmake');
    const clang = which('clang++');
    assert.ok(cmake && clang, 'these cases need cmake and clang++ 14, whose C++ library headers lack std::expected (Debian 12: apt-get install cmake clang)');
    const requireError = () => spawn(process.execPath, ['-e', 'require("celldelta")'], { cwd: project, env: { PATH } }).stderr;

    await tt.test('require names the platform and the command', () => {
      for (const [binary, why] of [[undefined, /the package has no prebuilt binary for it, and none was built from source/],
        [Buffer.from('not a module'), /prebuilds\/\S+\/celldelta\.node does not load here \(.*\)/]]) {
        if (binary) fs.writeFileSync(prebuilt, binary);
        else fs.rmSync(prebuilt, { force: true });
        const lines = requireError().split('\n').filter((line) => line.startsWith('Error: '));
        assert.equal(lines.length, 1, requireError());
        assert.ok(lines[0].startsWith(`Error: celldelta: no native module for ${TARGET}: `), lines[0]);
        assert.match(lines[0], why);
        assert.ok(lines[0].includes(`. Build it from source with: node ${script} (needs CMake 3.25`), lines[0]);
      }
    });

    // [what, programs on PATH besides node and sh, CXX, what standard error says]
    const cases = [
      ['no cmake', {}, undefined,
        /^celldelta: building from source needs CMake 3\.25 or later, and there is no cmake \(.*apt-get install cmake.*\)$/],
      ['an old cmake', { cmake: oldCmake }, undefined,
        /^celldelta: building from source needs CMake 3\.25 or later, not cmake version 3\.22\.1 /],
      ['cmake but no compiler', { cmake }, undefined,
        /^celldelta: building from source needs a C\+\+ compiler with std::expected \(g\+\+ 12 or later\), and there is none \(.*apt-get install g\+\+.*\)$/],
      ['a compiler without std::expected', { cmake, 'clang++': clang }, 'clang++',
        /^celldelta: building from source needs a C\+\+ compiler with std::expected \(g\+\+ 12 or later\), and clang\+\+ \(.*clang version 1[0-5]\..*\) has none/],
    ];
    for (const [what, tools, CXX, message] of cases) {
      await tt.test(`the command names in one line what it lacks: ${what}`, () => {
        const bin = toolDir(fs.mkdtempSync(path.join(dir, 'tools-')), { node: process.execPath, ...tools });
        const r = spawn(process.execPath, [script], { cwd: installed, env: { PATH: bin, ...(CXX && { CXX }) } });
        assert.equal(r.status, 1, r.stdout);
        assert.equal(r.stdout, '');
        assert.equal(r.stderr.split('\n').filter(Boolean).length, 1, `one line:\n${r.stderr}`);
        assert.match(r.stderr.trim(), message);
        assert.ok(!fs.existsSync(path.join(installed, 'build')), 'nothing was built');
      });
    }

    await tt.test('with the tools, the command builds a module that require loads', () => {
      fs.rmSync(prebuilt, { force: true });
      // The full PATH: cmake, the compiler and npm, which fetches the headers.
      run(process.execPath, [script], { cwd: installed, env: { PATH: process.env.PATH } });
      const drawn = JSON.parse(run(process.execPath, ['-e', REQUIRE_SCRIPT], { cwd: project, env: { PATH } }));
      assert.deepEqual(drawn.loaded, [path.join(installed, 'build', 'Release', 'celldelta.node')]);
      assert.equal(drawn.update, '\x1b[0m\x1b[1;1Hhi');
      fs.writeFileSync(prebuilt, good);
      fs.renameSync(wasmAside, wasmDir);
    });
  });
});

test('npm pack in a clone that was never installed says what to run, without a stack', (t) => {
  const clone = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-clone-'));
  t.after(() => fs.rmSync(clone, { recursive: true, force: true }));
  const tracked = spawnSync('git', ['ls-files', '-z', '--cached', '--others', '--exclude-standard'], { cwd: ROOT, encoding: 'utf8' });
  assert.equal(tracked.status, 0, tracked.stderr);
  for (const file of tracked.stdout.split('\0').filter(Boolean)) {
    if (!fs.existsSync(path.join(ROOT, file))) continue;
    fs.mkdirSync(path.dirname(path.join(clone, file)), { recursive: true });
    fs.copyFileSync(path.join(ROOT, file), path.join(clone, file));
  }
  const r = spawn('npm', ['pack', '--dry-run'], { cwd: clone });
  assert.notEqual(r.status, 0);
  assert.match(r.stderr, /^celldelta: .*run `npm install` \(or `npm ci`\) in this clone, then pack again$/m);
  assert.doesNotMatch(r.stderr, /Cannot find module|at Module\._resolveFilename/);
});
