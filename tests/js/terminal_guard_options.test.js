'use strict';
// TerminalGuard given an options object, on a pseudo-terminal: the exact
// bytes of each mode on entry and on leave(), and what a terminal emulator
// makes of them (modes on while the guard is active, all back off after).
const test = require('node:test');
const assert = require('node:assert/strict');
const { emulator, write } = require('./lib/screen.js');
const { mark, PEN_DEFAULT, RAW_FLAGS, sttyFlags, runScenario } = require('./lib/terminal.js');

const ALT_ON = '\x1b[?1049h';
const ALT_OFF = '\x1b[?1049l';
const HIDE = '\x1b[?25l';
const SHOW = '\x1b[?25h';
const PASTE_ON = '\x1b[?2004h';
const PASTE_OFF = '\x1b[?2004l';
const FOCUS_ON = '\x1b[?1004h';
const FOCUS_OFF = '\x1b[?1004l';
const POP = '\x1b[<u';
// Without the alternate screen, leaving puts the pen back to the default first.
const PEN = '\x1b[0m';
const CLICK_ON = '\x1b[?1000h\x1b[?1015h\x1b[?1006h';
const CLICK_OFF = '\x1b[?1006l\x1b[?1015l\x1b[?1000l';
const DRAG_ON = '\x1b[?1000h\x1b[?1002h\x1b[?1015h\x1b[?1006h';
const DRAG_OFF = '\x1b[?1006l\x1b[?1015l\x1b[?1002l\x1b[?1000l';
const MOTION_ON = '\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h';
const MOTION_OFF = '\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l';

// The emulator's view: which screen, which mouse tracking, focus and paste.
const state = (term) => ({
  screen: term.buffer.active.type,
  mouse: term.modes.mouseTrackingMode,
  focus: term.modes.sendFocusMode,
  paste: term.modes.bracketedPasteMode,
});
// The attributes of the cell at column x of the cursor's row.
const penAt = (term, x) => {
  const buffer = term.buffer.active;
  const cell = buffer.getLine(buffer.baseY + buffer.cursorY).getCell(x);
  return {
    bold: cell.isBold(), underline: cell.isUnderline(), inverse: cell.isInverse(),
    fg: cell.getFgColorMode(), bg: cell.getBgColorMode(),
  };
};
const PLAIN = { bold: 0, underline: 0, inverse: 0, fg: 0, bg: 0 };
const AT_REST = { screen: 'normal', mouse: 'none', focus: false, paste: false };

// [options, bytes on entry, bytes on leave(), the emulator while active]
const CASES = [
  ['{}', ALT_ON + HIDE + PASTE_ON, PASTE_OFF + ALT_OFF + SHOW, { screen: 'alternate', mouse: 'none', focus: false, paste: true }],
  ['{"kittyKeyboard":0,"mouse":false,"focusEvents":false}', ALT_ON + HIDE + PASTE_ON, PASTE_OFF + ALT_OFF + SHOW,
    { screen: 'alternate', mouse: 'none', focus: false, paste: true }],
  ['{"bracketedPaste":false}', ALT_ON + HIDE, ALT_OFF + SHOW, { ...AT_REST, screen: 'alternate' }],
  ['{"mouse":"click","bracketedPaste":false}', ALT_ON + HIDE + CLICK_ON, CLICK_OFF + ALT_OFF + SHOW,
    { screen: 'alternate', mouse: 'vt200', focus: false, paste: false }],
  ['{"mouse":"drag"}', ALT_ON + HIDE + DRAG_ON + PASTE_ON, PASTE_OFF + DRAG_OFF + ALT_OFF + SHOW,
    { screen: 'alternate', mouse: 'drag', focus: false, paste: true }],
  // The same bytes as new TerminalGuard(true).
  ['{"mouse":"motion"}', ALT_ON + HIDE + MOTION_ON + PASTE_ON, PASTE_OFF + MOTION_OFF + ALT_OFF + SHOW,
    { screen: 'alternate', mouse: 'any', focus: false, paste: true }],
  ['{"mouse":true}', ALT_ON + HIDE + MOTION_ON + PASTE_ON, PASTE_OFF + MOTION_OFF + ALT_OFF + SHOW,
    { screen: 'alternate', mouse: 'any', focus: false, paste: true }],
  ['{"altScreen":false}', HIDE + PASTE_ON, PEN + PASTE_OFF + SHOW, { screen: 'normal', mouse: 'none', focus: false, paste: true }],
  ['{"focusEvents":true,"bracketedPaste":false}', ALT_ON + HIDE + FOCUS_ON, FOCUS_OFF + ALT_OFF + SHOW,
    { screen: 'alternate', mouse: 'none', focus: true, paste: false }],
  // Pushed on the alternate screen, popped before leaving it.
  ['{"kittyKeyboard":1}', ALT_ON + HIDE + '\x1b[>1u' + PASTE_ON, PASTE_OFF + POP + ALT_OFF + SHOW,
    { screen: 'alternate', mouse: 'none', focus: false, paste: true }],
  ['{"kittyKeyboard":255,"mouse":"drag","focusEvents":true,"altScreen":false}',
    HIDE + '\x1b[>255u' + DRAG_ON + FOCUS_ON + PASTE_ON, PEN + PASTE_OFF + FOCUS_OFF + DRAG_OFF + POP + SHOW,
    { screen: 'normal', mouse: 'drag', focus: true, paste: true }],
];

test('each option enters its modes and leave() leaves exactly those, raw while active', async (t) => {
  for (const [options, entry, leave, active] of CASES) {
    await t.test(options, async () => {
      const result = await runScenario('modes', { args: [options, 'no-raw'] });
      assert.equal(result.exitCode, 0, result.output);
      const expected = entry + mark('made') + leave + mark('left') + mark('again');
      assert.equal(JSON.stringify(result.output), JSON.stringify(expected));
      const during = sttyFlags(result.report.during);
      for (const flag of RAW_FLAGS) assert.ok(during.has(flag), `${flag} while active`);
      assert.equal(result.report.afterLeave, result.before, 'leave() puts the settings back');

      const term = emulator({ cols: 80, rows: 24 });
      const made = result.output.indexOf(mark('made'));
      await write(term, result.output.slice(0, made));
      assert.deepEqual(state(term), active, 'while the guard is active');
      // What the program drew last leaves the pen styled.
      await write(term, '\x1b[1;4;7;38;5;196;48;2;1;2;3mlast');
      await write(term, result.output.slice(made));
      assert.deepEqual(state(term), AT_REST, 'after leave()');
      await write(term, '\r\n$ ');
      assert.deepEqual(penAt(term, 0), PLAIN, 'the prompt after leave() is unstyled');
      term.dispose();
    });
  }
});

test('unknown options and bad values are refused before the terminal is touched', async () => {
  const bool = (name, got) => ({ name: 'TypeError', code: 'BooleanExpected', message: `${name} must be a boolean, got ${got}` });
  const mouse = (got) => ({ name: 'TypeError', code: 'InvalidArg', message: `mouse must be a boolean, 'click', 'drag' or 'motion', got ${got}` });
  const flagsType = (code, got) => ({ name: 'TypeError', code, message: `kittyKeyboard must be an integer, got ${got}` });
  const flagsRange = (got) => ({ name: 'RangeError', code: 'InvalidArg', message: `kittyKeyboard must be from 0 to 255, got ${got}` });
  // [source of the argument, the error]
  const cases = [
    ['{ mice: true }', { name: 'TypeError', code: 'InvalidArg', message: 'TerminalGuard has no option "mice"' }],
    // Unknown names are found before any value is looked at.
    ['{ mouse: "hover", altscreen: false }', { name: 'TypeError', code: 'InvalidArg', message: 'TerminalGuard has no option "altscreen"' }],
    ['{ mouse: "hover" }', mouse('"hover"')],
    ['{ mouse: "click-and-drag-and-motion" }', mouse('"click-and-drag-and-m..."')],
    // Cut in characters, not inside one.
    ['{ mouse: "\u00e9\u{1f600}".repeat(11) }', mouse(`"${'\u00e9\u{1f600}'.repeat(10)}..."`)],
    ['{ mouse: 1003 }', mouse('1003')],
    ['{ mouse: null }', mouse('null')],
    ['{ altScreen: "no" }', bool('altScreen', '"no"')],
    ['{ bracketedPaste: null }', bool('bracketedPaste', 'null')],
    ['{ focusEvents: 1 }', bool('focusEvents', '1')],
    ['{ kittyKeyboard: "1" }', flagsType('NumberExpected', '"1"')],
    ['{ kittyKeyboard: true }', flagsType('NumberExpected', 'true')],
    ['{ kittyKeyboard: 1.5 }', flagsType('InvalidArg', '1.5')],
    ['{ kittyKeyboard: NaN }', flagsType('InvalidArg', 'NaN')],
    ['{ kittyKeyboard: 256 }', flagsRange('256')],
    ['{ kittyKeyboard: -1 }', flagsRange('-1')],
    // A getter's exception is what the caller gets.
    ['{ get altScreen() { throw new SyntaxError("from the getter"); } }', { name: 'SyntaxError', message: 'from the getter' }],
  ];
  const result = await runScenario('refusedEach', { args: cases.map(([source]) => source) });
  assert.equal(result.exitCode, 0, result.output);
  // Through JSON, so that an error without a code has no code key.
  const got = JSON.parse(JSON.stringify(
    result.report.errors.map((error) => error && { name: error.name, code: error.code, message: error.message }),
  ));
  assert.deepEqual(got, cases.map(([, error]) => error));
  assert.equal(JSON.stringify(result.output), JSON.stringify(mark('after')), 'nothing reached the screen');
  assert.equal(result.report.settings, result.before, 'the settings are as they were');
});
