#!/usr/bin/env node
'use strict';
// Builds the binaries that ship in the package, one per supported target:
//   prebuilds/linux-x64/celldelta.node    with x86_64-linux-gnu-g++
//   prebuilds/linux-arm64/celldelta.node  with aarch64-linux-gnu-g++ (cross)
//   prebuilds/wasm32/celldelta.wasm       with clang-19 for wasm32-wasi, and
//                                         its runtime (scripts/build-wasm.js)
// Each is a stripped Release build of the module alone. They are linked
// dynamically against the C and C++ runtimes: those of the build machine are
// new, but the symbol versions the module needs from them stay old enough for
// older distributions (tests/js/prebuilds.test.js checks the limits).
//   node scripts/prebuild.js [linux-x64|linux-arm64|wasm32 ...]   default: all
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');

const TARGETS = {
  'linux-x64': { compiler: 'x86_64-linux-gnu-g++', debian: 'g++ (on x86-64) or g++-x86-64-linux-gnu' },
  'linux-arm64': { compiler: 'aarch64-linux-gnu-g++', debian: 'g++-aarch64-linux-gnu' },
  wasm32: { script: 'build-wasm.js' },
};

function fail(message) {
  console.error(`celldelta: ${message}`);
  process.exit(1);
}

function run(args) {
  const result = spawnSync('cmake', args, { cwd: root, stdio: 'inherit' });
  if (result.error) fail(`cannot run cmake (${result.error.message}); install CMake 3.25 or later`);
  if (result.status !== 0) process.exit(result.status ?? 1);
}

// Packing runs this as prepack, and in a clone that was never installed the
// development dependencies are missing: say so rather than show a stack.
function nodeApiIncludeDir() {
  try {
    return require('node-api-headers').include_dir;
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    fail('building the prebuilt binaries (which npm pack does first) needs the development dependencies: run `npm install` (or `npm ci`) in this clone, then pack again');
  }
}

// The WebAssembly module has a build of its own, into the prebuilt folder.
function prebuildWasm(script) {
  const destination = path.join(root, 'prebuilds', 'wasm32');
  const result = spawnSync(process.execPath, [path.join(__dirname, script), destination], { cwd: root, stdio: 'inherit' });
  if (result.error) fail(`cannot run ${script} (${result.error.message})`);
  if (result.status !== 0) process.exit(result.status ?? 1);
}

function prebuild(name) {
  if (TARGETS[name].script) return prebuildWasm(TARGETS[name].script);
  const { compiler, debian } = TARGETS[name];
  if (spawnSync(compiler, ['--version'], { stdio: 'ignore' }).error) {
    fail(`the ${name} prebuild needs the compiler ${compiler} (Debian: apt-get install ${debian})`);
  }
  const buildDir = path.join(root, 'build-prebuild', name);
  run([
    '-S', root, '-B', buildDir,
    '-DCMAKE_BUILD_TYPE=Release',
    `-DCMAKE_TOOLCHAIN_FILE=${path.join(root, 'cmake', `${name}.cmake`)}`,
    `-DNODE_API_INCLUDE_DIR=${nodeApiIncludeDir()}`,
    '-DCMAKE_MODULE_LINKER_FLAGS=-s',
  ]);
  const jobs = String(Math.max(1, os.availableParallelism?.() ?? os.cpus().length));
  run(['--build', buildDir, '--target', 'celldelta_node', '--parallel', jobs]);
  const destination = path.join(root, 'prebuilds', name, 'celldelta.node');
  fs.mkdirSync(path.dirname(destination), { recursive: true });
  // Copied beside, then renamed: a reader never sees half a binary.
  const partial = `${destination}.${process.pid}.partial`;
  fs.copyFileSync(path.join(buildDir, 'Release', 'celldelta.node'), partial);
  fs.renameSync(partial, destination);
  console.log(`celldelta: ${path.relative(root, destination)} (${fs.statSync(destination).size} bytes)`);
}

// One build at a time: the test suite may pack (prepack runs this script)
// while another test makes missing prebuilds, and two CMake runs in one build
// folder break each other. The lock names its holder, so a lock left by a
// process that died is taken over.
function holdBuildLock() {
  const lock = path.join(root, 'build-prebuild', '.lock');
  fs.mkdirSync(path.dirname(lock), { recursive: true });
  for (;;) {
    try {
      fs.writeFileSync(lock, String(process.pid), { flag: 'wx' });
      process.on('exit', () => fs.rmSync(lock, { force: true }));
      return;
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
    }
    // An empty lock is one whose holder is still writing its number.
    const holder = fs.readFileSync(lock, 'utf8');
    if (holder !== '' && !isAlive(Number(holder))) fs.rmSync(lock, { force: true });
    else Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 200);
  }
}

function isAlive(pid) {
  if (!Number.isInteger(pid) || pid <= 0) return false;
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code === 'EPERM';
  }
}

const wanted = process.argv.slice(2);
for (const name of wanted) if (!(name in TARGETS)) fail(`no prebuild target ${name}; targets: ${Object.keys(TARGETS).join(', ')}`);
holdBuildLock();
for (const name of wanted.length > 0 ? wanted : Object.keys(TARGETS)) prebuild(name);
