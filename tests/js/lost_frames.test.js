'use strict';
// A frame whose update cannot all be written is counted in lostFrames and
// forgotten, so that the next frame is drawn in full; render never throws
// for it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { spawn } = require('node:child_process');
const { INDEX } = require('./lib/native.js');

// Renders two frames to descriptor 1 once the parent says go (a byte on
// standard input), and reports on standard error what the renderer made of
// them: its count after each, and what renderDiff of each frame gives next
// (the whole frame if it was forgotten, a bare reset if it was drawn).
const CHILD = `
  const { Renderer } = require(${JSON.stringify(INDEX)});
  const frame = (text) => Uint32Array.from([...text].flatMap((ch) => [ch.codePointAt(0), 0xffff]));
  const [a, b] = [frame('abcdefgh'), frame('abXdefgY')];
  const fresh = (cells) => new Renderer(4, 2).renderDiff(cells);
  process.stdin.once('data', () => {
    if (process.argv[1] === 'close') require('node:fs').closeSync(1);
    const r = new Renderer(4, 2);
    r.render(a);
    const first = { lost: r.lostFrames, redrawsInFull: r.renderDiff(a) === fresh(a) };
    r.render(b);
    const second = { lost: r.lostFrames, redrawsInFull: r.renderDiff(b) === fresh(b) };
    process.stderr.write(JSON.stringify({ first, second }));
    process.stdin.destroy();
  });`;

function runChild(stdout, beforeGo = () => {}) {
  return new Promise((resolve, reject) => {
    const args = stdout === 'closed' ? ['-e', CHILD, 'close'] : ['-e', CHILD];
    const child = spawn(process.execPath, args, { stdio: ['pipe', stdout === 'closed' ? 'pipe' : stdout, 'pipe'] });
    let report = '';
    child.stderr.on('data', (chunk) => (report += chunk));
    child.on('error', reject);
    child.on('close', (code) => (code === 0 ? resolve(JSON.parse(report)) : reject(new Error(`exit ${code}: ${report}`))));
    beforeGo(child);
    child.stdin.write('go');
  });
}

const lostBoth = { first: { lost: 1, redrawsInFull: true }, second: { lost: 2, redrawsInFull: true } };
const drawnBoth = { first: { lost: 0, redrawsInFull: false }, second: { lost: 0, redrawsInFull: false } };

const outputs = [
  ['/dev/full (ENOSPC)', () => fs.openSync('/dev/full', 'w'), undefined, lostBoth],
  ['a pipe whose reader has gone (EPIPE)', () => 'pipe', (child) => child.stdout.destroy(), lostBoth],
  ['a pipe that is read', () => 'pipe', (child) => child.stdout.resume(), drawnBoth],
  // Output to a closed descriptor is discarded by design, not lost.
  ['descriptor 1 closed', () => 'closed', (child) => child.stdout.resume(), drawnBoth],
];

for (const [name, open, beforeGo, want] of outputs) {
  test(`standard output on ${name}`, async () => {
    const stdout = open();
    try {
      assert.deepEqual(await runChild(stdout, beforeGo), want);
    } finally {
      if (typeof stdout === 'number') fs.closeSync(stdout);
    }
  });
}
