'use strict';
// The WebAssembly build of the native module, loaded synchronously with the
// Node-API runtime for WebAssembly that ships beside it (emnapi, bundled into
// emnapi.cjs when the package is made). Where that runtime differs from Node
// itself, the package is made to behave as natively (see renderer.js and
// napi-fixes.js); the terminal half is the JavaScript one in lib/terminal.
const fs = require('node:fs');
const path = require('node:path');
const { wasiImports } = require('./wasi.js');
const { fixImports } = require('./napi-fixes.js');
const { adaptRenderer } = require('./renderer.js');
const { createHeap } = require('./heap.js');

const WASM = 'celldelta.wasm';
const RUNTIME = 'emnapi.cjs';

// The folder named by CELLDELTA_WASM_DIR (for tests and development against
// a build of one's own), else prebuilds/wasm32 in the package, else a build
// in a clone.
function findWasm(root) {
  const override = process.env.CELLDELTA_WASM_DIR;
  const dirs = override ? [override] : [path.join(root, 'prebuilds', 'wasm32'), path.join(root, 'build-wasm', 'Release')];
  return dirs.find((dir) => fs.existsSync(path.join(dir, WASM)) && fs.existsSync(path.join(dir, RUNTIME)));
}

function instantiate(dir) {
  const { core, runtime } = require(path.join(dir, RUNTIME));
  const module = new WebAssembly.Module(fs.readFileSync(path.join(dir, WASM)));
  const context = runtime.createContext();
  let views;
  const heap = () => views();
  const { instance, napiModule } = core.instantiateNapiModuleSync(module, {
    context,
    asyncWorkPoolSize: 0,
    overwriteImports(imports) {
      imports.wasi_snapshot_preview1 = wasiImports(heap);
      fixImports(imports.napi, { context, heap });
      return imports;
    },
    beforeInit({ instance: made }) {
      views = createHeap(made.exports.memory);
      // A reactor: its constructors run before the first call in.
      made.exports._initialize();
    },
  });
  return { exports: napiModule.exports, instance, heap };
}

function loadWasm(root) {
  const dir = findWasm(root);
  if (!dir) {
    throw new Error(`celldelta: no WebAssembly build in ${path.join(root, 'prebuilds', 'wasm32')}; in a clone, make one with: node ${path.join(root, 'scripts', 'build-wasm.js')}`);
  }
  const { exports, instance, heap } = instantiate(dir);
  const { terminalSize, TerminalGuard } = require('../terminal/index.js');
  // The native module's names, in its order.
  return { terminalSize, Renderer: adaptRenderer(exports.Renderer, instance.exports, heap), TerminalGuard };
}

module.exports = { findWasm, loadWasm, instantiate };
