#!/usr/bin/env node
'use strict';
// Peak resident memory of a synchronous loop that makes and drops renderers
// of 2000 x 1000 cells (16 MB of frame each), never yielding to the event
// loop, under this Node.js and each other version that other-nodes.js finds.
// Without frames freed during collection the peak grows by 16 MB a renderer.
//   node bench/js/renderer-loop-rss.js [renderers]     default 300
// The module is CELLDELTA_NATIVE, else build/Release.
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { otherNodes } = require('./other-nodes.js');

const root = path.resolve(__dirname, '..', '..');
process.env.CELLDELTA_NATIVE ||= path.join(root, 'build', 'Release', 'celldelta.node');
const count = Number(process.argv[2] ?? 300);

const LOOP = `
  const { Renderer } = require(${JSON.stringify(path.join(root, 'index.js'))});
  const cells = new Uint32Array(4000000).fill(120);
  const variant = process.argv[1];
  let peak = 0;
  for (let i = 0; i < ${count}; i++) {
    const r = new Renderer(2000, 1000);
    r.renderDiff(cells);
    if (variant === 'dispose') r.dispose();
    peak = Math.max(peak, process.memoryUsage().rss);
  }
  console.log(Math.round(peak / 2 ** 20));`;

function peakMb(node, variant) {
  const r = spawnSync(node, ['-e', LOOP, variant], { encoding: 'utf8' });
  if (r.status !== 0) return `failed (${r.stderr.split('\n').find((line) => /Error/.test(line))?.trim()})`;
  return `${r.stdout.trim()} MB`;
}

console.log(`peak RSS of ${count} x new Renderer(2000, 1000) in one synchronous loop (${process.env.CELLDELTA_NATIVE})`);
for (const { binary, version } of [{ binary: process.execPath, version: process.version }, ...otherNodes()]) {
  console.log(`${version.padEnd(10)} dropped: ${peakMb(binary, 'drop').padEnd(10)} disposed: ${peakMb(binary, 'dispose')}`);
}
