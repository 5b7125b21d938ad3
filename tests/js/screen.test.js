'use strict';
// celldelta/screen on a real pseudo-terminal, with @xterm/headless as the
// terminal that shows what the screen drew: input events, the grid following
// a resize with nothing left over, frames coalesced and spaced, the cursor
// placed after frames, and the terminal given back on every way out.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { PtySession } = require('./lib/pty_session.js');

const CHILD = path.join(__dirname, 'fixtures', 'screen_child.js');
const start = (scenario, args = [], size = {}) => new PtySession(CHILD, [scenario, ...args], size);

// The terminal as it was before the screen: main screen, cursor shown in the
// default shape, no mouse reports, no bracketed paste, the same settings.
function assertRestored(session, result) {
  const { term } = session;
  assert.equal(term.buffer.active.type, 'normal', 'back on the main screen');
  assert.deepEqual(
    { ...session.cursor(), x: undefined, y: undefined },
    { x: undefined, y: undefined, hidden: false, shape: undefined, blink: undefined },
    'the cursor is shown, in the default shape',
  );
  assert.equal(term.modes.mouseTrackingMode, 'none');
  assert.equal(term.modes.bracketedPasteMode, false);
  assert.equal(term.modes.sendFocusMode, false);
  assert.equal(result.after, result.before, 'stty -g shows the settings from before');
  assert.equal(session.output.split('\x1b[?1049l').length - 1, 1, 'the alternate screen is left once');
}

test('input arrives as key, mouse, paste and focus events; q ends the screen', async () => {
  const session = start('events');
  await session.waitForText('events 0');
  const { modes } = session.term;
  assert.deepEqual([modes.mouseTrackingMode, modes.sendFocusMode, modes.bracketedPasteMode], ['drag', true, true], 'the guard options');
  const inputs = ['x', '\x1b[1;5A', '\x1b[<0;3;2M', '\x1b[200~q is pasted\x1b[201~', '\x1b[I'];
  for (const [i, input] of inputs.entries()) {
    session.type(input);
    await session.waitForText(`events ${i + 1}`); // one at a time: a quiet ESC would be the Escape key
  }
  session.type('q');
  const result = await session.finish();
  const events = result.log.filter((entry) => !entry.end);
  assert.deepEqual(events.map(({ type, key, ctrl, action, button, x, y, text, focused }) =>
    JSON.parse(JSON.stringify({ type, key, ctrl, action, button, x, y, text, focused }))), [
    { type: 'key', key: 'x', ctrl: false, action: 'press' },
    { type: 'key', key: 'up', ctrl: true, action: 'press' },
    { type: 'mouse', action: 'press', button: 'left', x: 2, y: 1, ctrl: false },
    { type: 'paste', text: 'q is pasted' },
    { type: 'focus', focused: true },
    { type: 'key', key: 'q', ctrl: false, action: 'press' },
  ]);
  assert.deepEqual(result.log.filter((entry) => entry.end), [{ end: { reason: 'end' } }]);
  assert.equal(result.exitCode, 0, 'nothing keeps the process once the screen has ended');
  assertRestored(session, result);
});

test('on a resize, buffer and renderer take the new size together and the next frame covers it all', async (t) => {
  for (const layout of ['basic', 'rgb']) await t.test(layout, () => resizes(layout));
});

async function resizes(layout) {
  const session = start('resize', [layout], { cols: 40, rows: 10 });
  // What the child draws at a size, row by row.
  const frame = (width, height) => Array.from({ length: height }, (_, y) => {
    if (y === height - 1) return '#'.repeat(width);
    const text = y === 0 ? `size ${width}x${height}` : '';
    return text.padEnd(width - 1) + '#';
  });
  await session.waitFor('the first frame', () => session.lines().join('\n') === frame(40, 10).join('\n'));
  // Larger, where cells of the old border would stay if not drawn over;
  // smaller; larger again.
  for (const [cols, rows] of [[60, 15], [25, 6], [70, 20]]) {
    session.resize(cols, rows);
    const expected = frame(cols, rows).join('\n');
    await session.waitFor(`the frame at ${cols}x${rows}`, () => session.lines().join('\n') === expected);
  }
  session.type('q');
  const result = await session.finish();
  const resizes = result.log.filter((entry) => entry.resize);
  assert.deepEqual(resizes.map((entry) => [entry.resize.width, entry.resize.height]), [[60, 15], [25, 6], [70, 20]]);
  for (const { resize, buffer, renderer } of resizes) {
    assert.deepEqual(buffer, [resize.width, resize.height, layout]);
    assert.deepEqual(renderer, [resize.width, resize.height, layout]);
  }
  assertRestored(session, result);
}

test('frames: requests between two frames make one frame, and frames keep the interval', async () => {
  const session = start('frames');
  await session.waitForText('count 0 frames 1');
  session.type('b');
  await session.waitForText('count 100 frames 2');
  session.type('r');
  await session.waitFor('the report', () => session.log().length === 1);
  assert.equal(session.log()[0].frames, 2, 'a hundred requests, one frame');

  session.type('a');
  await session.waitForText('frames 9');
  session.type('r');
  await session.waitFor('the second report', () => session.log().length === 2);
  const { frames, times } = session.log()[1];
  assert.equal(frames, 9);
  const gaps = times.slice(2).map((t, i) => t - times[i + 1]);
  // Stamped in draw, a little after the clock starts each frame: a draw
  // that starts late makes the next gap look that much shorter.
  for (const gap of gaps) assert.ok(gap >= 49, `frames at 20 fps are 50 ms apart or more: ${gaps.join(', ')}`);
  session.type('q');
  assertRestored(session, await session.finish());
});

test('the cursor is placed, shaped and shown after each frame, and hidden again', async () => {
  const session = start('cursor', [], { cols: 40, rows: 10 });
  await session.waitForText('step 0');
  assert.equal(session.cursor().hidden, true, 'hidden until a program shows it');
  // [key, where the cursor stands and how it looks after that key's frame]
  const steps = [
    ['k', { x: 5, y: 2, hidden: false, shape: 'bar', blink: false }],
    ['n', { x: 5, y: 2, hidden: false, shape: 'bar', blink: false }], // kept across a frame that drew elsewhere
    ['u', { x: 39, y: 9, hidden: false, shape: 'underline', blink: true }], // held inside the grid
    ['f', { x: 7, y: 3, hidden: false, shape: 'block', blink: false }], // set by the draw callback
    ['d', { x: 1, y: 1, hidden: false, shape: undefined, blink: undefined }], // no shape: the terminal's own
    ['h', { x: undefined, y: undefined, hidden: true, shape: undefined, blink: undefined }],
  ];
  for (const [i, [key, expected]] of steps.entries()) {
    session.type(key);
    await session.waitForText(`step ${i + 1}`);
    const matches = () => {
      const now = session.cursor();
      if (expected.x === undefined) Object.assign(now, { x: undefined, y: undefined });
      return JSON.stringify(now) === JSON.stringify(expected);
    };
    await session.waitFor(`the cursor after ${key}: ${JSON.stringify(expected)}`, matches);
  }
  session.type('q');
  const result = await session.finish();
  // A cursor set while drawing belongs to that frame and asks for no other.
  assert.deepEqual(result.log, [{ steps: steps.length, frames: steps.length + 1 }]);
  assertRestored(session, result);
});

test('a frame that cannot be written is reported, and the next frame is drawn whole', async () => {
  const session = start('lost');
  await session.waitForText('frame 2');
  const shown = session.lines().slice(0, 4).map((line) => line.trimEnd());
  assert.deepEqual(shown, ['frame 2', '', 'in every frame drawn', 'from the lost frame on']);
  session.type('q');
  const result = await session.finish();
  assert.deepEqual(result.log, [{ lostFrame: { lostFrames: 1 } }]);
  assertRestored(session, result);
});

test('the terminal is given back on every way out, once, and the exit says how it ended', async (t) => {
  // [how, exit code, the reason the screen gives]
  const CASES = [
    ['end', 0, 'end'],
    ['signal', 128 + 15, 'signal'],
    ['throw', 1, 'exception'],
    ['rejection', 1, 'exception'],
    ['exit', 3, 'exit'],
  ];
  for (const [how, exitCode, reason] of CASES) {
    await t.test(how, async () => {
      const session = start('ending', [how], { cols: 120, rows: 40 });
      const result = await session.finish();
      assert.equal(result.exitCode, exitCode);
      assert.deepEqual(result.log.map((entry) => entry.end.reason), [reason]);
      assert.ok(session.output.includes('drawn'), 'a frame was drawn first');
      assertRestored(session, result);
      if (reason === 'exception') {
        const left = session.output.indexOf('\x1b[?1049l');
        assert.ok(session.output.indexOf('Error: boom') > left, 'the error is printed after the terminal is back');
        assert.ok(session.lines().some((line) => line.includes('Error: boom')), 'and stays on the main screen');
      }
    });
  }
});

test('Ctrl+C ends the screen with exit code 130, in either keyboard protocol, unless handed to the program with Ctrl+Z', async (t) => {
  // [case, exitOnCtrlC, typed, keys the program hears, reason, exit code]
  const CASES = [
    ['legacy byte', 'default', 'x\x03', [['x', false]], 'interrupt', 130],
    ['kitty protocol', 'default', '\x1b[99;5u', [], 'interrupt', 130],
    ['handed to the program, with Ctrl+Z', 'keys', '\x03\x1aq', [['c', true], ['z', true], ['q', false]], 'end', 0],
  ];
  for (const [name, mode, typed, keys, reason, exitCode] of CASES) {
    await t.test(name, async () => {
      const session = start('interrupt', [mode]);
      await session.waitForText('ready');
      session.type(typed);
      const result = await session.finish();
      assert.equal(result.exitCode, exitCode);
      assert.deepEqual(result.log.filter((entry) => entry.key).map(({ key, ctrl }) => [key, ctrl]), keys);
      assert.deepEqual(result.log.filter((entry) => entry.end).map(({ end }) => end.reason), [reason]);
      assertRestored(session, result);
    });
  }
});

test('colours follow what the environment says the terminal shows, unless the colors option says otherwise', async (t) => {
  const { COLORTERM: _c, FORCE_COLOR: _f, NO_COLOR: _n, ...plain } = process.env;
  // [case, environment, colors option, the foreground sequence of #ff8000]
  const CASES = [
    ['tmux with 256 colours', { TERM: 'tmux-256color' }, '', '38;5;208m'],
    ['a truecolor terminal', { TERM: 'xterm-256color', COLORTERM: 'truecolor' }, '', '38;2;255;128;0m'],
    ['NO_COLOR', { TERM: 'xterm-256color', COLORTERM: 'truecolor', NO_COLOR: '1' }, '', null],
    ['the option overrides', { TERM: 'tmux-256color' }, 'truecolor', '38;2;255;128;0m'],
  ];
  for (const [name, env, colors, expected] of CASES) {
    await t.test(name, async () => {
      const session = start('colors', [colors], { env: { ...plain, ...env } });
      await session.waitForText('orange');
      session.type('q');
      const result = await session.finish();
      const drawn = session.output.slice(session.output.indexOf('\x1b[?1049h'));
      if (expected) assert.match(drawn, new RegExp(`\\x1b\\[[0-9;]*;${expected}orange`));
      assert.equal(/\x1b\[[0-9;]*3[89];/.test(drawn), expected !== null, 'no other foreground');
      assertRestored(session, result);
    });
  }
});

test('a second Screen is refused while one is active, and is made once it has ended', async () => {
  const session = start('two');
  await session.waitForText('first');
  session.type('n');
  await session.waitForText('second');
  session.type('xq');
  const result = await session.finish();
  assert.deepEqual(result.log, [
    { refused: 'Screen: another Screen is active; end() it before making a new one' },
    { second: 'x' },
    { second: 'q' },
  ]);
  assert.equal(result.exitCode, 0);
  assert.equal(result.after, result.before);
});

test('console output waits for the end, a write behind the screen\'s back is drawn over, and repaint() draws every cell', async (t) => {
  const shown = (session) => session.lines().map((line) => line.trimEnd());
  const repainted = (session, frames) => () => {
    const lines = shown(session);
    return lines[0] === `frames ${frames}` && lines[3] === 'kept row' && lines.every((line) => !/stray|logged|warned|info/.test(line));
  };
  await t.test('kept, then printed after the end in order', async () => {
    const session = start('console');
    await session.waitForText('frames 1');
    session.type('c');
    session.type('w');
    await session.waitFor('the frame over the stray text', repainted(session, 2));
    let before = session.output.length;
    session.type('r');
    await session.waitForText('frames 3');
    await session.waitFor('the whole frame', () => session.output.slice(before).includes('kept row'));
    before = session.output.length;
    session.type('q');
    const result = await session.finish();
    const onAltScreen = session.output.slice(0, session.output.indexOf('\x1b[?1049l'));
    assert.ok(!onAltScreen.includes('logged'), 'nothing from the console while the screen is up');
    const main = shown(session).filter(Boolean);
    assert.deepEqual(main.slice(-4), ['logged 1', 'warned', 'info', 'after the end']);
    assertRestored(session, result);
  });
  await t.test('patchConsole: false lets it through, and the frame is drawn again over it', async () => {
    const session = start('console', ['off']);
    await session.waitForText('frames 1');
    session.type('c');
    await session.waitFor('the frame over the console text', repainted(session, 2));
    session.type('q');
    const result = await session.finish();
    const onAltScreen = session.output.slice(0, session.output.indexOf('\x1b[?1049l'));
    assert.ok(onAltScreen.includes('logged 1'), 'written while the screen was up');
    assert.deepEqual(shown(session).filter(Boolean).slice(-1), ['after the end']);
    assertRestored(session, result);
  });
});

test('a selection shows inverted over the cells without changing them, and its text is what a copy gives', async (t) => {
  for (const layout of ['basic', 'rgb']) {
    await t.test(layout, async () => {
      const session = start('select', [layout]);
      await session.waitForText('select me please');
      // Which cells of the first two rows the terminal shows inverted.
      const inverted = () => {
        const buffer = session.term.buffer.active;
        const cell = buffer.getNullCell();
        return [0, 1].map((y) => Array.from({ length: 12 }, (_, x) => {
          buffer.getLine(buffer.baseY + y).getCell(x, cell);
          return cell.isInverse() ? '#' : '.';
        }).join(''));
      };
      session.type('s');
      // Row 1 from column 0: the wide character the selection starts inside is whole.
      await session.waitFor('the selection', () => JSON.stringify(inverted()) === JSON.stringify(['.######.....', '#######.....']));
      session.type('c');
      await session.waitFor('no selection', () => JSON.stringify(inverted()) === JSON.stringify(['............', '............']));
      session.type('q');
      const result = await session.finish();
      const defaultStyle = layout === 'rgb' ? 0 : 0xffff;
      assert.deepEqual(result.log, [{ text: 'elect\n中文 te', style: defaultStyle }, { cleared: true }]);
      assertRestored(session, result);
    });
  }
});

test("the terminal's title, progress, notifications, clipboard and reports, each undone on the way out", async () => {
  const env = { ...process.env, TERM_PROGRAM: 'ghostty' };
  delete env.TMUX;
  delete env.KITTY_WINDOW_ID;
  const session = start('features', [], { env });
  const { term } = session;
  term.options.windowOptions = { pushTitle: true, popTitle: true };
  const titles = [];
  term.onTitleChange((title) => titles.push(title));
  const osc = { 9: [], 52: [] };
  for (const code of [9, 52]) term.parser.registerOscHandler(code, (data) => osc[code].push(data) && false);
  term.write('\x1b]2;the shell\x1b\\');
  await session.waitForText('ready');
  const press = async (key) => {
    const count = session.log().filter((entry) => entry.done).length;
    session.type(key);
    await session.waitFor(`key ${key}`, () => session.log().filter((entry) => entry.done).length > count);
  };
  for (const key of 'tTpinyx') await press(key);
  // In-band reports once turned on: a size (the same one twice is one
  // resize), a scheme; unknown before.
  session.type('\x1b[?997;1n');
  await press('r');
  await press('c');
  session.type('\x1b[48;12;45;240;450t\x1b[48;12;45;240;450t\x1b[?997;2n\x1b[48;10;40;200;400t');
  await session.waitForText('ready 40x10');
  await press('q');
  const result = await session.finish();
  const logged = result.log.filter((entry) => !entry.done);
  assert.deepEqual(logged.slice(0, 4), [
    { progress: true },
    { progress: true },
    { notified: true },
    {
      refused: [
        'RangeError: Screen: title must be printable text, without control characters',
        'RangeError: Screen: title is 2049 bytes of UTF-8, more than 2048',
        'TypeError: Screen: title must be a string, got number',
        'RangeError: Screen: notify text must be printable text, without control characters',
        "RangeError: Screen: progress state must be 'normal', 'error', 'indeterminate', 'paused' or 'none', got done",
        'RangeError: Screen: progress percent must be an integer from 0 to 100, got 101',
        'RangeError: Screen: copied text is 65537 bytes of UTF-8, more than 65536',
      ],
    },
  ]);
  assert.deepEqual(logged.slice(4), [
    { unknown: '\x1b[?997;1n' },
    { resize: { width: 45, height: 12 } },
    { colorScheme: 'light' },
    { resize: { width: 40, height: 10 } },
    { end: { reason: 'end' } },
  ]);
  assert.deepEqual(titles, ['the shell', 'first', 'second', 'the shell'], 'pushed, set twice, popped');
  assert.deepEqual(osc[9], ['4;1;42', '4;3', 'done; all of it', '4;0'], 'progress, cleared on the way out');
  assert.deepEqual(osc[52], [`c;${Buffer.from('copied ✓\ntext').toString('base64')}`]);
  const { output } = session;
  const left = output.lastIndexOf('\x1b[?1049l');
  for (const [on, off] of [['\x1b[?2048h', '\x1b[?2048l'], ['\x1b[?2031h', '\x1b[?2031l'], ['\x1b[22;0t', '\x1b[23;0t']]) {
    const at = output.lastIndexOf(off);
    assert.ok(at > output.indexOf(on) && at < left, `${JSON.stringify(off)} before the main screen`);
  }
  assertRestored(session, result);
});

test('an inline screen draws below the shell\'s output, logs above itself into the scrollback, and leaves its last frame and a plain pen', async (t) => {
  const NAMES = { inline: 'inline: true', altScreen: 'altScreen: false', rows: 'inline: true, rows: 3' };
  for (const how of ['inline', 'altScreen', 'rows']) {
    await t.test(NAMES[how], async () => {
      const session = start('inline', [how], { cols: 30, rows: 10 });
      session.term.options.scrollback = 1000;
      const press = async (key) => {
        const count = session.log().filter((entry) => entry.done).length;
        session.type(key);
        await session.waitFor(`key ${key}`, () => session.log().filter((entry) => entry.done).length > count);
      };
      await session.waitForText('live 0 at 30');
      for (const key of 'lLl') await press(key);
      await session.waitForText('live 3 at 30');
      session.resize(36, 10);
      await session.waitForText('live 3 at 36');
      session.type('q');
      const result = await session.finish();
      const buffer = session.term.buffer.active;
      const all = Array.from({ length: buffer.length }, (_, y) => buffer.getLine(y).translateToString(true).trimEnd()).filter(Boolean);
      assert.deepEqual(all, [
        ...Array.from({ length: 12 }, (_, i) => `before ${i + 1}`),
        'logged 1', 'console 1',
        ...Array.from({ length: 25 }, (_, i) => `flood ${i + 1}`),
        'logged 3', 'console 3',
        'live 3 at 36', 'styled to the end',
        'after the end',
      ]);
      assert.equal(buffer.type, 'normal');
      assert.ok(!session.output.includes('\x1b[?1049h'), 'never on the alternate screen');
      // The log's own bold stayed in its line.
      const at = (text) => buffer.getLine(Array.from({ length: buffer.length }, (_, y) => y)
        .find((y) => buffer.getLine(y).translateToString(true).trimEnd() === text));
      const cell = buffer.getNullCell();
      assert.ok(at('logged 1').getCell(0, cell).isBold(), 'the log is styled');
      assert.ok(!at('console 1').getCell(0, cell).isBold(), 'and its style ends with it');
      // The line printed after the end, and the blanks after it: the default pen.
      const after = at('after the end');
      for (let x = 0; x < 36; x++) {
        after.getCell(x, cell);
        const plain = !cell.isUnderline() && !cell.isInverse() && !cell.isBold() && cell.isFgDefault() && cell.isBgDefault();
        assert.ok(plain, `column ${x} of the line after the end is plain`);
      }
      const height = how === 'rows' ? 3 : 10;
      assert.deepEqual(result.log.filter((entry) => entry.height || entry.resize), [{ height }, { resize: { width: 36, height } }]);
      assert.equal(result.exitCode, 0);
      assert.equal(result.after, result.before);
    });
  }
});

test('an inline screen repaints its region only, and one of `rows` rows keeps that height on an in-band size report', async () => {
  const session = start('inline', ['rows'], { cols: 30, rows: 10 });
  const press = async (key, entry = 'done') => {
    const count = session.log().filter((logged) => logged[entry] !== undefined).length;
    session.type(key);
    await session.waitFor(`key ${key}`, () => session.log().filter((logged) => logged[entry] !== undefined).length > count);
  };
  await session.waitForText('live 0 at 30');
  await press('l');
  await session.waitForText('console 1');
  // The lines logged above stay where the terminal has them: what else
  // wrote to the terminal may have moved them.
  const from = session.output.length;
  await press('p', 'repainted');
  await session.waitFor('the region drawn whole', () => session.output.slice(from).includes('styled to the end'));
  const repaint = session.output.slice(from);
  for (const logged of ['logged 1', 'console 1', 'before']) assert.ok(!repaint.includes(logged), `${logged} drawn again: ${JSON.stringify(repaint)}`);
  assert.ok(repaint.includes('live 2 at 30'), `the frame of the repaint, whole: ${JSON.stringify(repaint)}`);
  await press('r');
  session.resize(36, 12);
  session.type('\x1b[48;12;36;240;432t');
  await session.waitForText('live 3 at 36');
  await press('q', 'end');
  const result = await session.finish();
  assert.deepEqual(result.log.filter((entry) => entry.height || entry.resize), [{ height: 3 }, { resize: { width: 36, height: 3 } }]);
  assert.deepEqual(session.lines().filter((line) => line.trim()).slice(-4).map((line) => line.trimEnd()),
    ['console 1', 'live 3 at 36', 'styled to the end', 'after the end']);
});

test("synchronized: 'auto' wraps updates in mode 2026 only where the answers say so", async (t) => {
  const { CELLDELTA_SYNCHRONIZED_OUTPUT: _, ...quiet } = process.env;
  const BEGIN = '\x1b[?2026h';
  const END = '\x1b[?2026l';
  const LINK = '\x1b]8;;https://example.com/a\x1b\\';
  // [case, the terminal answers, CELLDELTA_SYNCHRONIZED_OUTPUT, wrapped]
  const CASES = [
    ['a terminal that answers nothing', false, undefined, false],
    ['the same, told by the environment', false, '1', true],
    ['a terminal with the mode', true, undefined, true],
    ['the same, overruled by the environment', true, '0', false],
  ];
  for (const [name, answer, told, wrapped] of CASES) {
    await t.test(name, async () => {
      const env = told === undefined ? quiet : { ...quiet, CELLDELTA_SYNCHRONIZED_OUTPUT: told };
      const session = start('synchronized', [], { env, answer });
      await session.waitForText(`answered ${wrapped ? 'sync' : 'plain'}`);
      assert.equal(session.lines()[0].trimEnd(), 'linked');
      const asked = session.output.length;
      session.type('q');
      const result = await session.finish();
      const [{ features, synchronized }] = result.log.filter((entry) => entry.features);
      assert.deepEqual([features.synchronizedOutput, synchronized], [wrapped, wrapped]);
      const { output } = session;
      if (!wrapped) {
        assert.ok(!output.includes(BEGIN) && !output.includes(END), 'no mode 2026 bytes');
        assertRestored(session, result);
        return;
      }
      // From the switch on every update is one block; the first one redraws
      // the screen whole, the link included, so the buffer's link moved into
      // the new renderer's table.
      const blocks = output.slice(output.indexOf(BEGIN), asked).split(BEGIN).slice(1);
      assert.ok(blocks.length >= 1);
      for (const block of blocks) assert.equal(block.split(END).length, 2, `one end per block: ${JSON.stringify(block)}`);
      assert.ok(blocks[0].includes(`${LINK}linked`), 'the whole frame again, with its link');
      assert.equal(session.term.modes.synchronizedOutputMode, false, 'no block left open');
      assertRestored(session, result);
    });
  }
});

test('kitty keyboard flags turned on by the screen come off before it leaves the alternate screen', async () => {
  const session = start('synchronized');
  await session.waitForText('answered');
  session.type('k');
  await session.waitFor('the flags pushed', () => session.output.includes('\x1b[>3u'));
  // Keys in the protocol's form now, with releases.
  session.type('\x1b[107;1:3u\x1b[113u');
  const result = await session.finish();
  assert.deepEqual(result.log.filter((entry) => entry.key), [
    { key: 'k', action: 'press' },
    { key: 'k', action: 'release' },
    { key: 'q', action: 'press' },
  ]);
  const { output } = session;
  const popped = output.lastIndexOf('\x1b[<u');
  assert.ok(popped > output.indexOf('\x1b[>3u') && popped < output.indexOf('\x1b[?1049l'), 'popped, then the main screen');
  assertRestored(session, result);
});

test('examples/counter.js counts keys and quits on q or Ctrl+C', async (t) => {
  for (const [quit, exitCode] of [['q', 0], ['\x03', 130]]) {
    await t.test(JSON.stringify(quit), async () => {
      const session = new PtySession(path.join(__dirname, '..', '..', 'examples', 'counter.js'));
      await session.waitForText('0 keys pressed; q or Ctrl+C quits.');
      session.type('a');
      await session.waitForText('1 keys pressed');
      session.type('\x1b[A');
      await session.waitForText('2 keys pressed');
      session.type(quit);
      const result = await session.finish();
      assert.equal(result.exitCode, exitCode);
      assertRestored(session, result);
    });
  }
});
