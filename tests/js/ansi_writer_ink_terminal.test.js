'use strict';
// Ink and log-update apps through the writer on terminals of their real
// size, judged by @xterm/headless: in its usual resize behaviour (growing
// taller brings lines back from the scrollback) and in the one that leaves
// the scrollback in place and adds blank rows at the bottom. Where plain Ink
// draws right on such a terminal it is the reference; elsewhere the
// reference is a terminal tall enough for the whole frame.
const test = require('node:test');
const assert = require('node:assert/strict');
const { PassThrough } = require('node:stream');
const { Terminal } = require('@xterm/headless');
const { loadInk, staticAndLive, boxedList } = require('./lib/ink-apps.js');
const { Reference, firstDifference, lineCells, write } = require('./lib/string-frames.js');
const { createTerminalWriter } = require('../../lib/ansi/index.js');

const TALL = 400;
const GROWTH = {
  'brings history back': {},
  'keeps history in place': { windowsPty: { backend: 'conpty', buildNumber: 22000 } },
};

const terminal = (columns, rows, extra = {}) => new Terminal({ cols: columns, rows, scrollback: 10_000, allowProposedApi: true, ...extra });
const screenOf = (term) => Array.from({ length: term.rows }, (_, y) => lineCells(term, term.buffer.active.baseY + y));
function historyOf(term) {
  const lines = Array.from({ length: term.buffer.active.length }, (_, y) => lineCells(term, y));
  while (lines.length > 0 && lines.at(-1).length === 0) lines.pop();
  return lines;
}

// A stdout that feeds every write to each terminal in order.
class Terminals extends PassThrough {
  constructor(terms) {
    super();
    this.terms = terms;
    this.columns = terms[0].cols;
    this.rows = terms[0].rows;
    this.isTTY = true;
    this.writes = [];
    this.done = Promise.resolve();
  }

  write(data, encoding, callback) {
    const text = typeof data === 'string' ? data : Buffer.from(data).toString('utf8');
    this.writes.push(text);
    this.done = this.done.then(() => Promise.all(this.terms.map((term) => write(term, text))));
    const done = typeof encoding === 'function' ? encoding : callback;
    if (typeof done === 'function') this.done.then(() => done());
    return true;
  }

  resize(columns, rows) {
    this.columns = columns;
    this.rows = rows;
    for (const term of this.terms) term.resize(columns, rows);
    this.emit('resize');
  }
}

function inkOptions(stdout) {
  const stdin = new PassThrough();
  stdin.isTTY = false;
  return { stdout, stdin, patchConsole: false, exitOnCtrlC: false, interactive: true, maxFps: 1000 };
}

// Runs the app through the writer into a terminal of each growth kind and
// plain Ink into one more: after every step every screen is the same, and
// after exit so is the history.
async function againstPlainInk(makeView, steps, columns, rows) {
  const { React, ink } = await loadInk();
  const view = makeView(React, ink);
  const writerTerms = Object.values(GROWTH).map((extra) => terminal(columns, rows, extra));
  const output = new Terminals(writerTerms);
  const writer = createTerminalWriter({ output, colors: 'truecolor' });
  // A line feed also returns the carriage, as the line discipline makes it for the app.
  const plainTerm = terminal(columns, rows, { convertEol: true });
  const plain = new Terminals([plainTerm]);
  const viaWriter = ink.render(view(0), inkOptions(writer));
  const direct = ink.render(view(0), inkOptions(plain));
  const check = (when) => {
    for (const [i, name] of Object.keys(GROWTH).entries()) {
      assert.equal(firstDifference(screenOf(writerTerms[i]), screenOf(plainTerm)), null, `${when}, terminal that ${name}`);
    }
  };
  for (let step = 0; step < steps; step++) {
    if (step > 0) {
      viaWriter.rerender(view(step));
      direct.rerender(view(step));
    }
    await viaWriter.waitUntilRenderFlush();
    await direct.waitUntilRenderFlush();
    writer.flush();
    await output.done;
    await plain.done;
    check(`step ${step}`);
  }
  viaWriter.unmount();
  direct.unmount();
  await new Promise((resolve) => writer.end(resolve));
  await output.done;
  await plain.done;
  return { writer, output, writerTerms, plainTerm };
}

test('a live part that grows taller than the screen under <Static> output shows every frame, and the last after exit', async () => {
  // 20 lines, then a live part of 8 rows that grows to 12 on a 10-row screen.
  const makeView = (React, ink) => staticAndLive(React, ink, { statics: () => 20, live: (step) => (step < 3 ? 8 : 12) });
  const { writer, writerTerms, plainTerm } = await againstPlainInk(makeView, 7, 60, 10);
  assert.equal(writer.stats.dropped, 0);
  // Plain Ink's history also holds the top rows of every frame redrawn from
  // the top of the screen; through the writer the last frame stays once,
  // its rows that left the screen as they were when they left.
  const plain = historyOf(plainTerm);
  for (const term of writerTerms) {
    const history = historyOf(term);
    const text = history.map((cells) => cells.map((cell) => cell.split('/')[0]).join('').trimEnd());
    assert.deepEqual(text.slice(0, 22), [...Array.from({ length: 20 }, (_, i) => `log line ${i}`), 'live 0 at step 3', 'live 1 at step 3']);
    assert.equal(firstDifference(history.slice(22), plain.slice(-10)), null);
  }
});

// Runs the app through the writer into a terminal of each growth kind and
// plain Ink into a terminal tall enough for the whole frame: after every
// step (and after each resize of `resizes`, keyed by step) every screen
// shows the bottom rows of that frame.
async function againstTall(makeView, steps, columns, rows, resizes = {}) {
  const { React, ink } = await loadInk();
  const view = makeView(React, ink);
  const writerTerms = Object.values(GROWTH).map((extra) => terminal(columns, rows, extra));
  const output = new Terminals(writerTerms);
  const writer = createTerminalWriter({ output, colors: 'truecolor' });
  const reference = new Reference(columns, rows, TALL);
  const viaWriter = ink.render(view(0), inkOptions(writer));
  const direct = ink.render(view(0), inkOptions(reference.output));
  const settle = async (when) => {
    await viaWriter.waitUntilRenderFlush();
    await direct.waitUntilRenderFlush();
    writer.flush();
    await output.done;
    await reference.output.done;
    reference.settle();
    for (const [i, name] of Object.keys(GROWTH).entries()) {
      assert.equal(firstDifference(screenOf(writerTerms[i]), reference.bottom(rows)), null, `${when}, terminal that ${name}`);
    }
  };
  await settle('first frame');
  for (let step = 1; step < steps; step++) {
    if (resizes[step] !== undefined) {
      [columns, rows] = resizes[step];
      output.resize(columns, rows);
      reference.output.resize(columns, rows, TALL);
      reference.restart();
      await settle(`resized to ${columns}x${rows}`);
    }
    viaWriter.rerender(view(step));
    direct.rerender(view(step));
    await settle(`step ${step}`);
  }
  viaWriter.unmount();
  direct.unmount();
  await new Promise((resolve) => writer.end(resolve));
  await output.done;
  return { writer, writerTerms, reference };
}

test('after the terminal grows taller, the screen is the bottom of the frame, redrawn from the new top', async () => {
  // 34 rows on 24, then 30 rows of the same width; then on 40 rows, taller than the frame.
  for (const resizes of [{ 3: [80, 30] }, { 3: [80, 40] }, { 2: [80, 30], 4: [80, 20], 5: [80, 28] }]) {
    await againstTall((React, ink) => boxedList(React, ink, 32), 7, 80, 24, resizes);
  }
});

test("Ink's useInput gets the keys typed, never the terminal's answers to synchronized: 'auto', and frames are wrapped once it says yes", async () => {
  const { React, ink } = await loadInk();
  const input = Object.assign(new PassThrough(), { isTTY: true, isRaw: false, ref() {}, unref() {} });
  input.setRawMode = (mode) => {
    input.isRaw = mode;
    return input;
  };
  const term = terminal(40, 6);
  const output = new Terminals([term]);
  const sent = [];
  const write = output.write.bind(output);
  output.write = (data, ...rest) => {
    sent.push(String(data));
    // The terminal answers the question (as tmux does), and a key is typed meanwhile.
    if (String(data).includes('\x1b[c')) setImmediate(() => input.write('\x1b[?2026;2$y\x1bP>|tmux 3.3a\x1b\\x\x1b[?1u\x1b[?62;22c'));
    return write(data, ...rest);
  };
  const writer = createTerminalWriter({ output, colors: 'truecolor', synchronized: 'auto', input });
  const keys = [];
  const App = () => {
    ink.useInput((key) => keys.push(key));
    return React.createElement(ink.Text, null, `keys: ${keys.length}`);
  };
  const app = ink.render(React.createElement(App), { stdout: writer, stdin: input, patchConsole: false, exitOnCtrlC: false, interactive: true });
  await app.waitUntilRenderFlush();
  // The answers come a turn after the question; the key after them.
  for (let turn = 0; turn < 10_000 && keys.length === 0; turn++) await new Promise(setImmediate);
  app.rerender(React.createElement(App));
  await app.waitUntilRenderFlush();
  writer.flush();
  assert.deepEqual(keys, ['x'], 'the typed key, and nothing of the answers');
  assert.ok(sent.some((data) => data.includes('\x1b[?2026$p')), 'asked once Ink turned raw mode on');
  app.unmount();
  await new Promise((resolve) => writer.end(resolve));
  assert.match(sent.at(-1), /^\x1b\[\?2026h[^]*\x1b\[\?2026l$/, 'frames wrapped');
});
