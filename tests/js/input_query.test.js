'use strict';
// queryTerminal against terminals that answer everything, only the device
// attributes, or nothing; with keys typed while it waits (they reach the
// program, and what was cut off mid-sequence goes on in the program's own
// reader); through readInput's own reader; on a real pseudo-terminal and
// inside tmux; and not at all where standard input or output is no terminal.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { PassThrough, Writable } = require('node:stream');
const { spawnSync, execFileSync } = require('node:child_process');
const pty = require('@lydell/node-pty');
const { queryTerminal, readInput } = require('celldelta/input');

const QUESTIONS = '\x1b[?2026$p\x1b[?2004$p\x1b[?1004$p\x1b[?2048$p\x1b[?2031$p\x1b[?2027$p\x1b[?u\x1b[>0q\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c';
const ALL_ANSWERS = '\x1b[?2026;2$y\x1b[?2004;1$y\x1b[?1004;4$y\x1b[?1u\x1bP>|term 2.1\x1b\\' +
  '\x1b]10;rgb:ffff/ffff/ffff\x1b\\\x1b]11;rgb:1e1e/1e1e/2e2e\x07\x1b[?2048;2$y\x1b[?2031;0$y\x1b[?2027;3$y\x1b[?62;22c';
const NOTHING = {
  synchronizedOutput: false, bracketedPaste: false, focusEvents: false, inBandResize: false, colorSchemeUpdates: false, graphemeClusters: false,
  kittyKeyboard: null, version: null, foreground: null, background: null,
};
const CHILD = path.join(__dirname, 'fixtures', 'query_child.js');

// A timer left armed after the answers would keep the process alive for the timeout.
const timers = () => process.getActiveResourcesInfo().filter((name) => name === 'Timeout').length;

const keysOf = (events) => events.map((e) => (e.type === 'key' ? e.key : e.type === 'paste' ? `paste ${e.text}` : e.type));

// A terminal made of two streams: what the program writes goes to `answer`,
// which writes the terminal's side into the program's input, in the chunks given.
function fakeTerminal(answer) {
  const input = new PassThrough();
  const written = [];
  const output = new Writable({
    write(chunk, _encoding, done) {
      written.push(chunk.toString('latin1'));
      for (const part of answer(chunk.toString('latin1'))) input.write(Buffer.from(part, 'latin1'));
      done();
    },
  });
  return { input, output, written };
}

test('a terminal that answers everything: the features, from one write of all the questions', async () => {
  // The answers come cut in the middle of sequences, as a slow link delivers them.
  const cut = [ALL_ANSWERS.slice(0, 7), ALL_ANSWERS.slice(7, 61), ALL_ANSWERS.slice(61)];
  const terminal = fakeTerminal(() => cut);
  const armed = timers();
  const result = await queryTerminal({ input: terminal.input, output: terminal.output, timeout: 10_000 });
  assert.equal(timers(), armed, 'no timer is left once the answers are in');
  assert.deepEqual(terminal.written, [QUESTIONS]);
  assert.deepEqual(result, {
    synchronizedOutput: true, bracketedPaste: true, focusEvents: false, inBandResize: true, colorSchemeUpdates: false, graphemeClusters: true,
    kittyKeyboard: 1, version: 'term 2.1',
    foreground: [255, 255, 255], background: [30, 30, 46], events: [],
  });
});

test('a terminal that answers only the device attributes, and one that answers nothing', async () => {
  const onlyDa1 = fakeTerminal(() => ['\x1b[?1;2c']);
  assert.deepEqual(await queryTerminal({ input: onlyDa1.input, output: onlyDa1.output, timeout: 10_000 }), { ...NOTHING, events: [] });
  const silent = fakeTerminal(() => []);
  assert.deepEqual(await queryTerminal({ input: silent.input, output: silent.output, timeout: 50 }), { ...NOTHING, events: [] });
  assert.equal(silent.input.isPaused(), true, 'the stream is left paused, as it was found');
});

test('keys typed during the query reach the program, and what was cut off goes on in its reader', async () => {
  // Before, between and after the answers; the last read ends inside Ctrl-Up.
  const terminal = fakeTerminal(() => ['a\x1b[?2026;1$y', 'b\x1b[?0u', `\x1b[?62c\x1b[Bc\x1b[1;`]);
  const result = await queryTerminal({ input: terminal.input, output: terminal.output, timeout: 10_000 });
  assert.deepEqual(keysOf(result.events), ['a', 'b', 'down', 'c']);
  assert.equal(result.synchronizedOutput, true);
  const later = [];
  readInput(terminal.input, (event) => later.push(event));
  terminal.input.write('5A');
  await new Promise(setImmediate);
  assert.deepEqual(later.map((e) => `${e.ctrl ? 'ctrl+' : ''}${e.key}`), ['ctrl+up']);

  // A reply inside a paste is paste text, not the answer; a paste that is
  // still coming when the answers are in: its rest is still paste, never keys.
  const pasting = fakeTerminal(() => ['\x1b[200~first \x1b[?62c half', ' more\x1b[201~\x1b[?62c\x1b[200~second']);
  const answers = await queryTerminal({ input: pasting.input, output: pasting.output, timeout: 10_000 });
  assert.deepEqual(keysOf(answers.events), ['paste first \x1b[?62c half more', 'paste second']);
  const rest = [];
  readInput(pasting.input, (event) => rest.push(event));
  pasting.input.write(' q\x03 and the end\x1b[201~x');
  await new Promise(setImmediate);
  assert.deepEqual(keysOf(rest), ['paste  q\x03 and the end', 'x']);
  // A sequence or string given up on as too long when the answers are in:
  // its rest is dropped by the program's reader too (a BEL does not end a DCS).
  for (const [cutOff, tail] of [[`\x1b[${'1;'.repeat(150)}`, '1;1mx'], [`\x1bP${'q'.repeat(300)}`, 'q\x07q\x1b\\x']]) {
    const dropping = fakeTerminal(() => [`\x1b[?62c${cutOff}`]);
    assert.deepEqual(keysOf((await queryTerminal({ input: dropping.input, output: dropping.output, timeout: 10_000 })).events), ['unknown']);
    const after = [];
    readInput(dropping.input, (event) => after.push(event));
    dropping.input.write(tail);
    await new Promise(setImmediate);
    assert.deepEqual(keysOf(after), ['unknown', 'x'], JSON.stringify(tail));
  }
});

test('CELLDELTA_SYNCHRONIZED_OUTPUT overrides what the terminal says of mode 2026', async () => {
  const saved = process.env.CELLDELTA_SYNCHRONIZED_OUTPUT;
  try {
    for (const [told, answer, expected] of [['0', '\x1b[?2026;2$y', false], ['1', '\x1b[?2026;0$y', true], ['yes', '\x1b[?2026;2$y', true]]) {
      process.env.CELLDELTA_SYNCHRONIZED_OUTPUT = told;
      const terminal = fakeTerminal(() => [`${answer}\x1b[?62c`]);
      const result = await queryTerminal({ input: terminal.input, output: terminal.output, timeout: 10_000 });
      assert.equal(result.synchronizedOutput, expected, `CELLDELTA_SYNCHRONIZED_OUTPUT=${told}`);
    }
  } finally {
    if (saved === undefined) delete process.env.CELLDELTA_SYNCHRONIZED_OUTPUT;
    else process.env.CELLDELTA_SYNCHRONIZED_OUTPUT = saved;
  }
});

test("readInput's own query: the answers settle it, every other event reaches onEvent as it comes", async () => {
  const terminal = fakeTerminal(() => ['x\x1b[?2004;1$y\x1b[13;2u', '\x1b]11;rgb:0/0/0\x07\x1b[?62c\x1b[?2026;1$y']);
  const events = [];
  const reader = readInput(terminal.input, (event) => events.push(event));
  const armed = timers();
  const result = await reader.queryTerminal({ output: terminal.output, timeout: 10_000 });
  assert.equal(timers(), armed, 'no timer is left once the answers are in');
  assert.deepEqual(result, { ...NOTHING, bracketedPaste: true, background: [0, 0, 0] });
  await new Promise(setImmediate);
  // A reply after the device attributes belongs to no question: it is the program's.
  assert.deepEqual(keysOf(events), ['x', 'enter', 'mode']);
  // Stopping the reader settles a query still waiting.
  const silent = fakeTerminal(() => []);
  const waiting = readInput(silent.input, () => {});
  const pending = waiting.queryTerminal({ output: silent.output, timeout: 60_000 });
  waiting();
  assert.deepEqual(await pending, NOTHING);
  for (const timeout of [-1, 2 ** 31]) assert.throws(() => reader.queryTerminal({ output: terminal.output, timeout }), RangeError);
});

test('standard input and output that are not a terminal get no questions', () => {
  const r = spawnSync(process.execPath, ['-e', `
    require('celldelta/input').queryTerminal().then((result) => process.stderr.write(JSON.stringify(result)));
  `], { encoding: 'latin1', stdio: ['pipe', 'pipe', 'pipe'], cwd: path.resolve(__dirname, '..', '..') });
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout, '');
  assert.deepEqual(JSON.parse(r.stderr), { ...NOTHING, events: [] });
});

// Runs the query child on a pseudo-terminal, answering as `answer` says.
async function onPseudoTerminal(answer) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-query-'));
  const report = path.join(dir, 'report.json');
  const child = pty.spawn(process.execPath, [CHILD, report, '20000'], { cols: 80, rows: 24, env: process.env });
  let output = '';
  let answered = false;
  const asked = new Promise((resolve) => child.onData((data) => {
    output += data;
    if (!answered && output.includes('\x1b[c')) {
      answered = true;
      for (const part of answer) child.write(part);
    }
    if (output.includes('<asked>')) resolve();
  }));
  const exited = new Promise((resolve) => child.onExit(resolve));
  try {
    await asked;
    child.write('\x04');
    await exited;
    return { output, ...JSON.parse(fs.readFileSync(report, 'utf8')) };
  } finally {
    child.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('on a real pseudo-terminal: the questions go out, the answers and the keys typed meanwhile come back', { timeout: 30_000 }, async () => {
  const { output, answers, events } = await onPseudoTerminal(['k', ALL_ANSWERS]);
  assert.ok(output.includes(QUESTIONS), JSON.stringify(output));
  assert.equal(answers.version, 'term 2.1');
  assert.equal(answers.kittyKeyboard, 1);
  assert.deepEqual(keysOf(answers.events), ['k']);
  assert.deepEqual(keysOf(events), ['d']);
});

const TMUX = spawnSync('tmux', ['-V'], { encoding: 'utf8' }).status === 0 ? 'tmux' : null;

test('inside tmux, which answers for itself: its version, and the device attributes that end the wait', {
  skip: TMUX ? false : 'tmux is not installed', timeout: 30_000,
}, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-query-tmux-'));
  const report = path.join(dir, 'report.json');
  const socket = `celldelta-query-${process.pid}`;
  const tmux = (...args) => execFileSync(TMUX, ['-L', socket, '-f', '/dev/null', ...args], { encoding: 'utf8' });
  try {
    // A timeout far past the test's own: only the device attributes can end the wait in time.
    tmux('new-session', '-d', '-x', '80', '-y', '24', '-s', 'query', `${process.execPath} ${CHILD} ${report} 600000; sleep 30`);
    const deadline = Date.now() + 20_000;
    while (!tmux('capture-pane', '-p', '-t', 'query').includes('<asked>')) {
      assert.ok(Date.now() < deadline, 'the query did not settle');
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    tmux('send-keys', '-t', 'query', 'C-d');
    while (!fs.existsSync(report)) await new Promise((resolve) => setTimeout(resolve, 50));
    const { answers } = JSON.parse(fs.readFileSync(report, 'utf8'));
    assert.match(answers.version, /^tmux /);
    assert.deepEqual(answers.events, []);
  } finally {
    spawnSync(TMUX, ['-L', socket, 'kill-server'], { stdio: 'ignore' });
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('queryTerminal refuses what it cannot use, and waits as long as the longest timeout it takes', async () => {
  assert.throws(() => queryTerminal({ input: {} }), TypeError);
  assert.throws(() => queryTerminal({ input: new PassThrough(), output: {} }), TypeError);
  // Node fires a timer of 2^31 ms or more after 1 ms.
  for (const timeout of [-1, NaN, '200', Infinity, 2 ** 31]) {
    assert.throws(() => queryTerminal({ input: new PassThrough(), output: new PassThrough(), timeout }), RangeError);
  }
  const late = fakeTerminal(() => []);
  const pending = queryTerminal({ input: late.input, output: late.output, timeout: 2 ** 31 - 1 });
  setTimeout(() => late.input.write('\x1b[?2026;2$y\x1b[?1;2c'), 20);
  assert.equal((await pending).synchronizedOutput, true);
});
