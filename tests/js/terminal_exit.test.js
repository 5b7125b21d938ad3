'use strict';
// A guard still active when the process ends is restored exactly once,
// however it ends: the event loop runs dry, process.exit(), an uncaught
// exception, or a worker that made the guard ends first. Node.js itself
// puts back only the terminal settings it started with, so the sequences
// show whether the guard was restored, and how often, and that what is
// left is exactly what the guard entered.
const test = require('node:test');
const assert = require('node:assert/strict');
const { emulator, write } = require('./lib/screen.js');
const { JS_TERMINAL, bytes, mark, runScenario, count } = require('./lib/terminal.js');

// [the guard's argument, its bytes on entry, the bytes that restore it]
const GUARDS = [
  ['true', bytes.entry(true), bytes.leave(true)],
  [
    '{"mouse":"click","altScreen":false,"focusEvents":true,"kittyKeyboard":3}',
    '\x1b[?25l\x1b[>3u\x1b[?1000h\x1b[?1015h\x1b[?1006h\x1b[?1004h\x1b[?2004h',
    // No alternate screen to restore the pen: it is reset before anything else.
    '\x1b[0m\x1b[?2004l\x1b[?1004l\x1b[?1006l\x1b[?1015l\x1b[?1000l\x1b[<u\x1b[?25h',
  ],
  [
    '{"kittyKeyboard":21,"bracketedPaste":false}',
    '\x1b[?1049h\x1b[?25l\x1b[>21u',
    '\x1b[<u\x1b[?1049l\x1b[?25h',
  ],
];

// [how the child ends, its exit code, the whole output from entry and restore]
const ENDINGS = [
  ['drain', 0, (entry, restored) => entry + mark('made') + restored],
  ['exit', 0, (entry, restored) => entry + mark('made') + restored],
  ['listener-exit', 0, (entry, restored) => entry + mark('made') + mark('listener') + restored],
  ['left-exit', 0, (entry, restored) => entry + mark('made') + restored + mark('left')],
  ['worker-ended', 0, (entry, restored) => entry + restored + mark('ended')],
  ['worker-running', 0, (entry, restored) => entry + mark('made') + restored],
];

test('a guard active at the end of the process is restored once', async (t) => {
  for (const [arg, entry, restored] of GUARDS) {
    for (const [how, exitCode, expected] of ENDINGS) {
      await t.test(`${how}, ${arg}`, async () => {
        const result = await runScenario('ending', { args: [how, arg] });
        assert.equal(JSON.stringify(result.output), JSON.stringify(expected(entry, restored)));
        assert.equal(result.exitCode, exitCode);
        assert.equal(result.after, result.before, 'the settings are as they were');
      });
    }
  }
});

// The native guard restores at the C library's exit, after Node has printed
// the report; the JavaScript one at Node's 'exit' event, which Node emits
// before it prints the report, so the report lands on the restored screen.
test(`a guard active at an uncaught exception is restored once, ${JS_TERMINAL ? 'before' : 'after'} the report`, async (t) => {
  for (const [arg, entry, restored] of GUARDS) {
    await t.test(arg, async () => {
      const result = await runScenario('ending', { args: ['throw', arg] });
      assert.equal(result.exitCode, 1);
      const made = entry + mark('made');
      assert.ok(result.output.startsWith(JS_TERMINAL ? made + restored : made), JSON.stringify(result.output));
      if (!JS_TERMINAL) assert.ok(result.output.endsWith(restored), JSON.stringify(result.output));
      assert.match(result.output, /Error: boom/);
      assert.equal(count(result.output, restored), 1);
      assert.equal(result.after, result.before);
    });
  }
});

test('a guard collected without leave() leaves exactly what it entered', async (t) => {
  for (const [arg, entry, restored] of GUARDS.slice(1)) {
    await t.test(arg, async () => {
      const result = await runScenario('collected', { args: [arg], nodeArgs: ['--expose-gc'] });
      assert.equal(result.exitCode, 0, result.output);
      const expected = bytes.entry(false) + bytes.screenOff + mark('left') + entry + mark('dropped') + restored + mark('collected');
      assert.equal(JSON.stringify(result.output), JSON.stringify(expected));
      assert.equal(result.report.settings, result.before);
    });
  }
});

// What the shell prints after the program: its cells' colours and attributes.
async function promptCells(output, prompt) {
  const term = emulator({ cols: 80, rows: 24 });
  await write(term, output);
  const buffer = term.buffer.active;
  const cell = buffer.getNullCell();
  for (let y = 0; y < term.rows; y++) {
    const line = buffer.getLine(buffer.baseY + y);
    const x = line.translateToString(true).indexOf(prompt);
    if (x < 0) continue;
    const cells = Array.from(prompt, (_, i) => {
      line.getCell(x + i, cell);
      return { fgDefault: cell.isFgDefault(), bgDefault: cell.isBgDefault(), underline: cell.isUnderline() !== 0, inverse: cell.isInverse() !== 0 };
    });
    term.dispose();
    return cells;
  }
  term.dispose();
  return null;
}

test('after every way out the shell draws with the default pen', async (t) => {
  const PROMPT = 'prompt$';
  const plain = { fgDefault: true, bgDefault: true, underline: false, inverse: false };
  // The alternate screen gives back the pen saved on entry; the main screen
  // needs the guard's reset.
  for (const arg of ['{}', '{"altScreen":false}', '{"altScreen":false,"mouse":"click","kittyKeyboard":1}']) {
    for (const how of ['leave', 'exit', 'throw', 'drain', 'collected']) {
      await t.test(`${how}, ${arg}`, async () => {
        const result = await runScenario('styled', { args: [arg, how], nodeArgs: ['--expose-gc'], then: PROMPT });
        assert.equal(result.exitCode, how === 'throw' ? 1 : 0, result.output);
        assert.deepEqual(await promptCells(result.output, PROMPT), Array(PROMPT.length).fill(plain), JSON.stringify(result.output));
      });
    }
  }
});
