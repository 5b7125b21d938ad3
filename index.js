'use strict';
// Package entry: loads the native module and hands out exactly what it
// exports, in its own order.
//
// Where the module comes from, first match wins:
//   1. the file named by the environment variable CELLDELTA_NATIVE (for tests
//      and development against a build of one's own);
//   2. prebuilds/<platform>-<arch>/celldelta.node, the binary that ships in
//      the package for this platform (linux-x64, linux-arm64);
//   3. build/Release/celldelta.node, made by `npm run build` in a clone, or
//      in an installed package where no prebuilt binary fits by the command
//      that the error below names (the package has no install script).
const fs = require('node:fs');
const path = require('node:path');

const TARGET = `${process.platform}-${process.arch}`;
const PREBUILT = path.join(__dirname, 'prebuilds', TARGET, 'celldelta.node');
const BUILT = path.join(__dirname, 'build', 'Release', 'celldelta.node');
const BUILD_COMMAND = `node ${path.join(__dirname, 'scripts', 'build.js')}`;
const HOW_TO_BUILD =
  `Build it from source with: ${BUILD_COMMAND} (needs CMake 3.25 or later, g++ 12 or later, and npm to fetch the Node-API headers)`;

// A prebuilt binary that exists but cannot load here (a C library older
// than it needs, say) is passed over for a build from source beside it.
function loadNative() {
  const override = process.env.CELLDELTA_NATIVE;
  if (override) {
    if (!fs.existsSync(override)) {
      throw new Error(`celldelta: CELLDELTA_NATIVE names ${override}, which does not exist`);
    }
    return load(override);
  }
  const found = [PREBUILT, BUILT].filter((file) => fs.existsSync(file));
  let firstError;
  for (const file of found) {
    try {
      return require(file);
    } catch (error) {
      firstError ??= error;
    }
  }
  const why = firstError
    ? `${found[0]} does not load here (${firstLine(firstError.message)})`
    : 'the package has no prebuilt binary for it, and none was built from source';
  throw new Error(`celldelta: no native module for ${TARGET}: ${why}. ${HOW_TO_BUILD}`, firstError && { cause: firstError });
}

const firstLine = (text) => text.split('\n')[0];

function load(file) {
  try {
    return require(file);
  } catch (error) {
    throw new Error(`celldelta: cannot load the native module ${file}: ${firstLine(error.message)}. ${HOW_TO_BUILD}`, {
      cause: error,
    });
  }
}

// `using renderer = new Renderer(w, h)` frees the frame at the end of the
// block. The symbol is the language's, so it is attached here rather than by
// the module; a runtime without it has no `using` either.
function addDisposer(native) {
  if (typeof Symbol.dispose === 'symbol' && !Object.hasOwn(native.Renderer.prototype, Symbol.dispose)) {
    Object.defineProperty(native.Renderer.prototype, Symbol.dispose, {
      value: native.Renderer.prototype.dispose,
      writable: true,
      configurable: true,
    });
  }
  return native;
}

// CELLDELTA_WASM=1 asks for the build without a terminal subsystem of its
// own: its terminal half is the JavaScript one in lib/terminal, on Node's
// tty. Until that build loads here, the native Renderer serves beside it, so
// that the terminal half runs under the whole test suite.
function withJavaScriptTerminal(native) {
  if (process.env.CELLDELTA_WASM !== '1') return native;
  const { terminalSize, TerminalGuard } = require('./lib/terminal/index.js');
  return { terminalSize, Renderer: native.Renderer, TerminalGuard };
}

module.exports = withJavaScriptTerminal(addDisposer(loadNative()));
