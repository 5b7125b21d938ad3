'use strict';
// TerminalGuard on a pseudo-terminal: the exact bytes it sends and when they
// are flushed, raw mode while it is active, and the terminal given back once,
// by leave() or by collection.
const test = require('node:test');
const assert = require('node:assert/strict');
const { INDEX } = require('./lib/native.js');
const { PEN_DEFAULT, bytes, mark, RAW_FLAGS, sttyFlags, runScenario, runDetached } = require('./lib/terminal.js');

const BOOL = 'native type `bool`';

test('a guard enters and leaves with the exact sequences, raw while active, and leaves once', async (t) => {
  // [argument as the child parses it, mouse, writeRaw between construction and leave()]
  const cases = [
    ['none', false, false],
    ['undefined', false, false],
    ['null', false, false],
    ['false', false, false],
    ['true', true, false],
    ['true', true, true],
  ];
  for (const [arg, mouse, writeRaw] of cases) {
    await t.test(`${arg}${writeRaw ? ', then writeRaw' : ''}`, async () => {
      const result = await runScenario('modes', { args: [arg, writeRaw ? 'raw' : 'no-raw'] });
      assert.equal(result.exitCode, 0, result.output);
      // Everything the constructor wrote is out before its mark.
      const between = writeRaw ? '<raw>' : '';
      const expected =
        bytes.entry(mouse) + mark('made') + between + bytes.mouseOff(mouse) + bytes.screenOff + mark('left') + mark('again');
      assert.equal(JSON.stringify(result.output), JSON.stringify(expected));
      const during = sttyFlags(result.report.during);
      for (const flag of RAW_FLAGS) assert.ok(during.has(flag), `${flag} while active`);
      assert.match(result.report.during, /min = 1; time = 0;/);
      assert.equal(result.report.afterLeave, result.before, 'leave() puts the settings back');
      assert.equal(result.after, result.before);
      assert.deepEqual([result.report.left, result.report.leftAgain], ['undefined', 'undefined']);
    });
  }
});

test('an argument other than a boolean, undefined or null is refused before the terminal is touched', async (t) => {
  for (const arg of ['42', '"true"', '[]']) {
    await t.test(arg, async () => {
      const result = await runScenario('refused', { args: [arg] });
      assert.equal(result.exitCode, 0, result.output);
      assert.deepEqual(result.report.error, {
        name: 'Error',
        message: `Failed to convert napi value into ${BOOL}`,
        code: 'BooleanExpected',
        plainError: true,
        hasCause: false,
      });
      assert.equal(result.output, mark('after'), 'nothing reached the screen');
      assert.equal(result.report.settings, result.before, 'the settings are as they were');
    });
  }
});

test('the constructor called without new throws a TypeError and leaves the terminal as it was', async () => {
  const result = await runScenario('withoutNew');
  assert.equal(result.exitCode, 0, result.output);
  const refused = {
    name: 'TypeError',
    message: "Class constructor TerminalGuard cannot be invoked without 'new'",
    code: 'InvalidArg',
    plainError: false,
    hasCause: false,
  };
  assert.deepEqual([result.report.bare, result.report.onRenderer], [refused, refused]);
  assert.equal(JSON.stringify(result.output), JSON.stringify(mark('after')), 'nothing reached the screen');
  assert.equal(result.report.settings, result.before, 'the settings are as they were');
  assert.equal(result.after, result.before);
});

test('a guard collected without leave() restores the terminal; one left before writes nothing more', async () => {
  const result = await runScenario('collected', { nodeArgs: ['--expose-gc'] });
  assert.equal(result.exitCode, 0, result.output);
  const expected =
    bytes.entry(false) + bytes.screenOff + mark('left') + bytes.entry(true) + mark('dropped') + bytes.leave(true) + mark('collected');
  assert.equal(JSON.stringify(result.output), JSON.stringify(expected));
  assert.equal(result.report.settings, result.before);
});

test('two guards share raw mode: the first to leave puts the settings back, the other only its sequences', async () => {
  const result = await runScenario('twoGuards');
  assert.equal(result.exitCode, 0, result.output);
  const expected = bytes.entry(false) + '\x1b[?25l' + mark('made') + bytes.screenOff + mark('first') +
    PEN_DEFAULT + '\x1b[?25h' + mark('second');
  assert.equal(JSON.stringify(result.output), JSON.stringify(expected));
  assert.notEqual(result.report.during, result.before, 'raw while both are active');
  assert.equal(result.report.afterFirst, result.before, 'the first leave() puts the settings back');
  assert.equal(result.report.afterSecond, result.before);
  assert.equal(result.after, result.before);
});

test('without any terminal the constructor throws GenericFailure with ENXIO and writes nothing', async () => {
  const script = `
    const { TerminalGuard } = require(${JSON.stringify(INDEX)});
    const out = [];
    for (const args of [[], [true]]) {
      try { new TerminalGuard(...args); out.push('constructed'); } catch (error) {
        out.push({ message: error.message, code: error.code, plain: Object.getPrototypeOf(error) === Error.prototype });
      }
    }
    process.stderr.write(JSON.stringify(out));`;
  const { code, stdout, stderr } = await runDetached(script);
  assert.equal(code, 0, stderr);
  assert.equal(stdout, '');
  const refused = { message: 'No such device or address (os error 6)', code: 'GenericFailure', plain: true };
  assert.deepEqual(JSON.parse(stderr), [refused, refused]);
});
