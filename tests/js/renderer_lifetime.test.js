'use strict';
// A Renderer's frame lives exactly as long as its object.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { INDEX } = require('./lib/native.js');

test('collected renderers give their frame storage back', () => {
  // 60 renderers of 8 MB each, dropped one after the other: without the
  // finalizer freeing them the process would grow by 480 MB.
  const script = `
    const { Renderer } = require(${JSON.stringify(INDEX)});
    (async () => {
      const start = process.memoryUsage().rss;
      for (let i = 0; i < 60; i++) {
        new Renderer(1000, 1000).renderDiff(new Uint32Array(2000000));
        globalThis.gc();
        await new Promise(setImmediate);
      }
      console.log(Math.round((process.memoryUsage().rss - start) / 2 ** 20));
    })();`;
  const grownMb = Number(execFileSync(process.execPath, ['--expose-gc', '-e', script]).toString());
  assert.ok(grownMb < 160, `grew by ${grownMb} MB`);
});
