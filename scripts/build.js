#!/usr/bin/env node
'use strict';
// Configures and builds the native code with CMake.
//   node scripts/build.js             Release build in build/ (the module, tests, benchmarks)
//   node scripts/build.js --sanitize  AddressSanitizer + UBSan build of the native tests in build-sanitize/
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const os = require('node:os');

const root = path.resolve(__dirname, '..');
const sanitize = process.argv.includes('--sanitize');

// A package that ships a binary for this machine needs no compiler at install.
const prebuilt = path.join(root, 'prebuilds', `${process.platform}-${process.arch}`, 'celldelta.node');
if (process.env.npm_lifecycle_event === 'install' && require('node:fs').existsSync(prebuilt)) {
  console.log(`celldelta: using ${path.relative(root, prebuilt)}`);
  process.exit(0);
}
const buildDir = path.join(root, sanitize ? 'build-sanitize' : 'build');

function run(args) {
  const result = spawnSync('cmake', args, { cwd: root, stdio: 'inherit' });
  if (result.error) {
    console.error(`celldelta: cannot run cmake (${result.error.message}); install CMake 3.25+ and g++ 12+`);
    process.exit(1);
  }
  if (result.status !== 0) process.exit(result.status ?? 1);
}

const configure = ['-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=' + (sanitize ? 'RelWithDebInfo' : 'Release')];
if (sanitize) {
  configure.push('-DCELLDELTA_SANITIZE=ON');
} else {
  configure.push('-DNODE_API_INCLUDE_DIR=' + require('node-api-headers').include_dir);
}
run(configure);
run(['--build', buildDir, '--parallel', String(Math.max(1, os.availableParallelism?.() ?? os.cpus().length))]);
