#!/usr/bin/env node
'use strict';
// Configures and builds the native code with CMake.
//   node scripts/build.js             Release build in build/ (the module, tests, benchmarks)
//   node scripts/build.js --tests     the same, failing unless the native tests and benchmarks build too
//   node scripts/build.js --sanitize  AddressSanitizer + UBSan build of the native tests in build-sanitize/
//   node scripts/build.js --once      the Release build only where there is none yet, its output on
//                                     stderr (what `npm run demo` runs first in a fresh clone, so that
//                                     the demo's own output, piped, stays the demo's)
// The same command builds the module from source in an installed package,
// where no prebuilt binary fits: `node <package>/scripts/build.js`. The
// package ships no install script, so nothing runs on install; the Node-API
// headers, a development dependency, are fetched then with npm into
// build/node-api-headers when they are not installed.
// Before CMake runs, the tools are checked, so that a missing or old one is
// named in one line rather than in pages of compiler errors.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const args = new Set(process.argv.slice(2));
const sanitize = args.has('--sanitize');
const once = args.has('--once');
if (once && fs.existsSync(path.join(root, 'build', 'Release', 'celldelta.node'))) process.exit(0);

const CMAKE_MINIMUM = [3, 25];
const GET_CMAKE = 'Debian 12, Ubuntu 24.04: sudo apt-get install cmake; elsewhere: pip install cmake';
const GET_COMPILER = 'Debian 12, Ubuntu 24.04: sudo apt-get install g++; Ubuntu 22.04: sudo apt-get install g++-12, then set CXX=g++-12';

// One line, then out.
function fail(reason) {
  console.error(`celldelta: ${reason}`);
  process.exit(1);
}

// The headers from the development dependency where it is installed (a
// clone after npm install), else from a copy fetched once into the build
// folder, at the version the package names.
function nodeApiIncludeDir() {
  try {
    return require('node-api-headers').include_dir;
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
  }
  const prefix = path.join(root, 'build', 'node-api-headers');
  const fetched = path.join(prefix, 'node_modules', 'node-api-headers');
  if (!fs.existsSync(path.join(fetched, 'package.json'))) {
    const version = require(path.join(root, 'package.json')).devDependencies['node-api-headers'];
    fs.mkdirSync(prefix, { recursive: true });
    fs.writeFileSync(path.join(prefix, 'package.json'), '{"private":true}\n');
    console.log(`celldelta: fetching node-api-headers@${version} with npm into ${prefix}`);
    const r = spawnSync('npm', ['install', '--no-save', '--no-audit', '--no-fund', '--ignore-scripts', `node-api-headers@${version}`],
      { cwd: prefix, stdio: ['ignore', 'inherit', 'inherit'] });
    if (r.error || r.status !== 0) {
      fail(`building from source needs the Node-API headers, and npm could not fetch node-api-headers@${version} (${r.error?.message ?? `exit ${r.status}`})`);
    }
  }
  return require(fetched).include_dir;
}

function firstLine(command, commandArgs) {
  const r = spawnSync(command, commandArgs, { encoding: 'utf8' });
  if (r.error || r.status !== 0) return undefined;
  return r.stdout.split('\n')[0].trim();
}

function checkCmake() {
  const line = firstLine('cmake', ['--version']);
  if (line === undefined) fail(`building from source needs CMake ${CMAKE_MINIMUM.join('.')} or later, and there is no cmake (${GET_CMAKE})`);
  const version = (/(\d+)\.(\d+)/.exec(line) ?? []).slice(1).map(Number);
  const tooOld = version.length < 2 || version[0] < CMAKE_MINIMUM[0] || (version[0] === CMAKE_MINIMUM[0] && version[1] < CMAKE_MINIMUM[1]);
  if (tooOld) fail(`building from source needs CMake ${CMAKE_MINIMUM.join('.')} or later, not ${line} (${GET_CMAKE})`);
}

// The compiler CMake would pick: $CXX, else the first of these on PATH.
function findCompiler() {
  const fromEnv = process.env.CXX?.trim();
  if (fromEnv) {
    const [command, ...rest] = fromEnv.split(/\s+/);
    return { command, args: rest, name: fromEnv };
  }
  for (const command of ['c++', 'g++', 'clang++']) {
    if (firstLine(command, ['--version']) !== undefined) return { command, args: [], name: command };
  }
  return undefined;
}

const EXPECTED_PROBE = `#include <expected>
#if !defined(__cpp_lib_expected)
#error no std::expected
#endif
std::expected<int, int> probe{1};
`;

function checkCompiler() {
  const compiler = findCompiler();
  if (compiler === undefined) fail(`building from source needs a C++ compiler with std::expected (g++ 12 or later), and there is none (${GET_COMPILER})`);
  const version = firstLine(compiler.command, [...compiler.args, '--version']);
  if (version === undefined) fail(`building from source needs a C++ compiler, and CXX=${compiler.name} does not run (${GET_COMPILER})`);
  const probe = spawnSync(compiler.command, [...compiler.args, '-std=c++2b', '-fsyntax-only', '-x', 'c++', '-'], {
    input: EXPECTED_PROBE,
    encoding: 'utf8',
  });
  if (probe.error || probe.status !== 0) {
    fail(`building from source needs a C++ compiler with std::expected (g++ 12 or later), and ${compiler.name} (${version}) has none (${GET_COMPILER})`);
  }
}

function run(cmakeArgs) {
  const stdio = once ? ['ignore', process.stderr, process.stderr] : 'inherit';
  const result = spawnSync('cmake', cmakeArgs, { cwd: root, stdio });
  if (result.error) fail(`cannot run cmake (${result.error.message})`);
  if (result.status !== 0) process.exit(result.status ?? 1);
}

checkCmake();
checkCompiler();

const buildDir = path.join(root, sanitize ? 'build-sanitize' : 'build');
const configure = ['-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=' + (sanitize ? 'RelWithDebInfo' : 'Release')];
configure.push(`-DCELLDELTA_REQUIRE_TESTS=${args.has('--tests') ? 'ON' : 'OFF'}`);
if (sanitize) {
  configure.push('-DCELLDELTA_SANITIZE=ON');
} else {
  configure.push('-DNODE_API_INCLUDE_DIR=' + nodeApiIncludeDir());
}
run(configure);
run(['--build', buildDir, '--parallel', String(Math.max(1, os.availableParallelism?.() ?? os.cpus().length))]);
