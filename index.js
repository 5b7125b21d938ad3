'use strict';
// Package entry: loads the native module, or where none loads its
// WebAssembly build (see lib/loader), and hands out exactly what it exports,
// in its own order.
const { load } = require('./lib/loader/index.js');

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

module.exports = addDisposer(load(__dirname));
