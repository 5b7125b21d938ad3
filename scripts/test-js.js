#!/usr/bin/env node
'use strict';
// Runs the JavaScript tests with node --test: every tests/js/*.test.js, or
// the files named on the command line. The files are named one by one, since
// what a directory argument means differs between Node versions.
//   node scripts/test-js.js [--wasm] [file ...]   (--wasm: as CELLDELTA_WASM=1)
// Unless CELLDELTA_NATIVE says otherwise the tests load build/Release: a
// prebuilt binary left by packing would otherwise win over the fresh build.
// With CELLDELTA_WASM=1 they load the WebAssembly build instead, and the
// WebAssembly build is build-wasm/Release (made by scripts/build-wasm.js)
// unless CELLDELTA_WASM_DIR names another.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const dir = path.join(root, 'tests', 'js');

const wasm = process.argv.includes('--wasm');
const named = process.argv.slice(2).filter((arg) => arg !== '--wasm');
const files = named.length > 0
  ? named.map((file) => path.resolve(file))
  : fs.readdirSync(dir).filter((name) => name.endsWith('.test.js')).sort().map((name) => path.join(dir, name));

const env = { ...process.env };
if (wasm) env.CELLDELTA_WASM = '1';
env.CELLDELTA_WASM_DIR ||= path.join(root, 'build-wasm', 'Release');
if (env.CELLDELTA_WASM !== '1') env.CELLDELTA_NATIVE ||= path.join(root, 'build', 'Release', 'celldelta.node');

const result = spawnSync(process.execPath, ['--test', ...files], { cwd: root, env, stdio: 'inherit' });
if (result.error) throw result.error;
process.exit(result.status ?? 1);
