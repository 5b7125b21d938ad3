'use strict';
// The JavaScript terminal half writes to descriptor 1 itself, whole and in
// order: into a pipe that Node made non-blocking and that is full, it waits
// for room rather than dropping bytes; with descriptor 1 closed it drops
// them quietly, as the native stream does.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawn } = require('node:child_process');

const OUTPUT = path.join(__dirname, '..', '..', 'lib', 'terminal', 'output.js');
const LINES = 200_000;

test('writeAll waits out a full non-blocking pipe and delivers every byte in order', async () => {
  const script = `
    const { writeAll } = require(${JSON.stringify(OUTPUT)});
    process.stdout; // Node puts a piped standard output in non-blocking mode
    const text = Array.from({ length: ${LINES} }, (_, i) => i + '\\n').join('');
    process.stderr.write('writing');
    const failure = writeAll(text);
    process.stderr.write(failure ? ' ' + failure.displayText() : ' done');`;
  const child = spawn(process.execPath, ['-e', script], { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.pause();
  let stderr = '';
  const chunks = [];
  // Read only once the child writes, so that the pipe fills first.
  child.stderr.on('data', (data) => {
    stderr += data;
    if (stderr.startsWith('writing')) child.stdout.resume();
  });
  child.stdout.on('data', (chunk) => chunks.push(chunk));
  const code = await new Promise((resolve) => child.on('close', resolve));
  assert.equal(code, 0, stderr);
  assert.equal(stderr, 'writing done');
  const expected = Array.from({ length: LINES }, (_, i) => `${i}\n`).join('');
  assert.ok(expected.length > 1 << 20, 'far more than a pipe holds');
  assert.ok(Buffer.concat(chunks).toString() === expected, 'every byte, in order');
});

test('writeAll to a closed descriptor drops the bytes without failing', async () => {
  const script = `
    const fs = require('node:fs');
    const { writeAll } = require(${JSON.stringify(OUTPUT)});
    fs.closeSync(1);
    process.stderr.write(JSON.stringify(writeAll('gone')));`;
  const child = spawn(process.execPath, ['-e', script], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (data) => {
    stderr += data;
  });
  const code = await new Promise((resolve) => child.on('close', resolve));
  assert.equal(code, 0, stderr);
  assert.equal(stderr, 'null');
});
