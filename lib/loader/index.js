'use strict';
// Where the package's module comes from, first match wins:
//   1. CELLDELTA_NATIVE, a native module of one's own (see native.js);
//   2. the prebuilt native binary for this platform, then build/Release;
//   3. the WebAssembly build of the same C++ (see wasm.js), wherever no
//      native binary loads, or first of all with CELLDELTA_WASM=1.
// Loading is synchronous and prints nothing.
const { findNative, loadOverride } = require('./native.js');
const { findWasm, loadWasm } = require('./wasm.js');
const { forPlatform } = require('./win32-renderer.js');

// On Windows, Renderers are made for a Windows console unless told otherwise.
function load(root) {
  return forPlatform(loadFirst(root));
}

function loadFirst(root) {
  if (process.env.CELLDELTA_WASM === '1') return loadWasm(root);
  const override = process.env.CELLDELTA_NATIVE;
  if (override) return loadOverride(override, root);
  const native = findNative(root);
  if (native.module) return native.module;
  // No WebAssembly build either: the native error is the one that helps.
  if (!findWasm(root)) throw native.error;
  return loadWasm(root);
}

module.exports = { load };
