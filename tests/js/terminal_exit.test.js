'use strict';
// A guard still active when the process ends is restored exactly once,
// however it ends: the event loop runs dry, process.exit(), an uncaught
// exception, or a worker that made the guard ends first. Node.js itself
// puts back only the terminal settings it started with, so the sequences
// show whether the guard was restored, and how often.
const test = require('node:test');
const assert = require('node:assert/strict');
const { bytes, mark, runScenario, count } = require('./lib/terminal.js');

const made = bytes.entry(true) + mark('made');
const restored = bytes.leave(true);

// [how the child ends, its exit code, the whole output]
const CASES = [
  ['drain', 0, made + restored],
  ['exit', 0, made + restored],
  ['left-exit', 0, made + restored + mark('left')],
  ['worker-ended', 0, bytes.entry(true) + restored + mark('ended')],
  ['worker-running', 0, made + restored],
];

test('a guard active at the end of the process is restored once', async (t) => {
  for (const [how, exitCode, expected] of CASES) {
    await t.test(how, async () => {
      const result = await runScenario('ending', { args: [how] });
      assert.equal(JSON.stringify(result.output), JSON.stringify(expected));
      assert.equal(result.exitCode, exitCode);
      assert.equal(result.after, result.before, 'the settings are as they were');
    });
  }
});

test('a guard active at an uncaught exception is restored once, after the report', async () => {
  const result = await runScenario('ending', { args: ['throw'] });
  assert.equal(result.exitCode, 1);
  assert.ok(result.output.startsWith(made), JSON.stringify(result.output));
  assert.ok(result.output.endsWith(restored), JSON.stringify(result.output));
  assert.match(result.output, /Error: boom/);
  assert.equal(count(result.output, '\x1b[?1049l'), 1);
  assert.equal(result.after, result.before);
});
