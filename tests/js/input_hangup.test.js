'use strict';
// A terminal closed under a program that reads it: readInput ends with an
// `end` event after the keys that came first, and nothing is thrown at the
// program (no unhandled 'error' on standard input).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const pty = require('@lydell/node-pty');

const CHILD = path.join(__dirname, 'fixtures', 'input_hangup_child.js');

test('closing the pseudo-terminal under readInput ends reading with an end event', { timeout: 30_000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-hangup-'));
  const report = path.join(dir, 'events.json');
  const child = pty.spawn(process.execPath, [CHILD, report], { cols: 80, rows: 24, env: process.env });
  let output = '';
  const ready = new Promise((resolve) => child.onData((data) => {
    output += data;
    if (output.includes('<ready>')) resolve();
  }));
  // How the process exits after a hangup is the terminal restore's business
  // (Node resets the terminal at exit); here reading is judged.
  const exited = new Promise((resolve) => child.onExit(resolve));
  try {
    await ready;
    child.write('hi\r');
    // The keys must be read before the hangup: the report lists them.
    await new Promise((resolve) => setTimeout(resolve, 300));
    child.destroy();
    await exited;
    assert.ok(fs.existsSync(report), `the child got no end event; it wrote ${JSON.stringify(output)}`);
    const events = JSON.parse(fs.readFileSync(report, 'utf8'));
    assert.deepEqual(events.slice(0, 3), ['h', 'i', 'enter']);
    assert.equal(events.length, 4);
    assert.equal(events[3].type, 'end');
    // Linux gives end of file or EIO for a closed terminal, depending on the state the read finds it in.
    assert.ok(events[3].code === null || events[3].code === 'EIO', JSON.stringify(events[3]));
  } finally {
    child.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
