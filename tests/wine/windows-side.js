'use strict';
// Run by Windows' Node (under wine) in a project that installed the packed
// package, and by Linux' Node in another, the same way:
//   node windows-side.js <project> digests <file>   the renderDiff digests, as JSON, into <file>
//   node windows-side.js <project> render            render() of the frames to standard output
// Results go to files and pipes: wine's console is not a Windows console,
// and what it shows is no byte stream to compare.
const fs = require('node:fs');
const { diffDigests, renderAll } = require('./frames.js');

const [project, mode, out] = process.argv.slice(2);
const entry = require.resolve('celldelta', { paths: [project] });
const celldelta = require(entry);
// Which build the entry loaded: a native module is required, and so stays
// in the cache; the WebAssembly build is read as a file.
const build = Object.keys(require.cache).some((file) => file.endsWith('.node')) ? 'native' : 'wasm';

if (mode === 'digests') {
  const result = { platform: process.platform, version: process.version, entry, build, digests: diffDigests(celldelta.Renderer) };
  fs.writeFileSync(out, `${JSON.stringify(result, null, 2)}\n`);
} else if (mode === 'render') {
  renderAll(celldelta.Renderer);
} else {
  throw new Error(`unknown mode ${mode}`);
}
