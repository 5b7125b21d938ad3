'use strict';
// The module under test, loaded through the package entry, as users load it.
// Set CELLDELTA_NATIVE to test a build other than build/Release.
const path = require('node:path');

const INDEX = path.resolve(__dirname, '..', '..', '..', 'index.js');
const native = require(INDEX);

// The .node file that the entry actually loaded; none for the WebAssembly
// build (CELLDELTA_WASM=1).
const MODULE_FILE = Object.keys(require.cache).find((key) => key.endsWith('.node'));
const WASM = MODULE_FILE === undefined;

const ESC = '\x1b';

module.exports = { INDEX, MODULE_FILE, WASM, ESC, ...native };
