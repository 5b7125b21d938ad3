'use strict';
// terminalSize() and TerminalGuard.prototype.getSize() report the size of the
// terminal the process runs on, as a plain object { cols, rows }.
const test = require('node:test');
const assert = require('node:assert/strict');
const { INDEX } = require('./lib/native.js');
const { runScenario, runDetached } = require('./lib/terminal.js');

const property = (value) => ({ value, writable: true, enumerable: true, configurable: true });

test('the size object holds the terminal size in writable, enumerable, configurable cols then rows', async (t) => {
  for (const [cols, rows] of [[91, 27], [1, 1], [300, 100]]) {
    await t.test(`${cols} x ${rows}`, async () => {
      const { report, exitCode, output } = await runScenario('sizes', { cols, rows });
      assert.equal(exitCode, 0, output);
      // terminalSize(), terminalSize(1, 2, 3), getSize() while active, after leave()
      for (const which of ['plain', 'extra', 'guard', 'afterLeave']) {
        assert.deepEqual(
          report[which],
          { plain: true, keys: ['cols', 'rows'], descriptors: { cols: property(cols), rows: property(rows) } },
          which,
        );
      }
    });
  }
});

test('without any terminal, and no tput to ask, terminalSize() throws GenericFailure with the OS error', async () => {
  const script = `
    const { terminalSize } = require(${JSON.stringify(INDEX)});
    try { terminalSize(); } catch (error) {
      process.stderr.write(JSON.stringify({ message: error.message, code: error.code,
        plain: Object.getPrototypeOf(error) === Error.prototype, hasCause: 'cause' in error }));
    }`;
  const { code, stdout, stderr } = await runDetached(script, { env: { PATH: '/nonexistent' } });
  assert.equal(code, 0, stderr);
  assert.equal(stdout, '');
  const error = JSON.parse(stderr);
  assert.match(error.message, /^[A-Z][^()]* \(os error [1-9]\d*\)$/);
  assert.deepEqual([error.code, error.plain, error.hasCause], ['GenericFailure', true, false]);
});
