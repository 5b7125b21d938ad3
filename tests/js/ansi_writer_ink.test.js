'use strict';
// Ink apps drawn through the terminal writer, judged by @xterm/headless
// against the same app drawn straight into an emulator tall enough for its
// whole frame.
const test = require('node:test');
const assert = require('node:assert/strict');
const { PassThrough } = require('node:stream');
const { apps } = require('./lib/ink-apps.js');
const { EmulatorOutput, Reference, emulator, firstDifference, lineCells, screenLines, write } = require('./lib/string-frames.js');
const { createTerminalWriter } = require('../../lib/ansi/index.js');

const TALL = 400;

const scrollbackLines = (term) => Array.from({ length: term.buffer.active.baseY }, (_, y) => lineCells(term, y));

function inkOptions(stdout, extra) {
  const stdin = new PassThrough();
  stdin.isTTY = false;
  return { stdout, stdin, patchConsole: false, exitOnCtrlC: false, interactive: true, maxFps: 1000, ...extra };
}

// Holds the writer's output until the test has looked at the screen after
// each write.
class HeldOutput extends EmulatorOutput {
  write(data, encoding, callback) {
    this.writes.push(typeof data === 'string' ? data : Buffer.from(data).toString('utf8'));
    const done = typeof encoding === 'function' ? encoding : callback;
    if (typeof done === 'function') process.nextTick(done);
    return true;
  }
}

// Runs the app both ways, step by step. After every write the writer makes,
// the real screen must equal the bottom rows of the reference frame; lines
// that leave the top of the reference's bottom rows must reach the real
// scrollback once each, in order, as they were when they left.
async function runBoth(app, { inkExtra = {}, resize = null, fullscreen = false } = {}) {
  const { ink } = await apps();
  let { columns, rows } = app;
  const real = emulator(columns, rows);
  const output = new HeldOutput(real);
  const writer = createTerminalWriter({ output, colors: 'truecolor', fullscreen });
  const reference = new Reference(columns, rows, TALL);
  const viaWriter = ink.render(app.view(0), inkOptions(writer, inkExtra));
  const direct = ink.render(app.view(0), inkOptions(reference.output, inkExtra));
  const committed = [];
  let top = 0;
  let checked = 0;
  let frames = 0;
  let resized = false;
  let usedAlternate = false;
  const alternate = () => real.buffer.active.type === 'alternate';

  const settle = async () => {
    await direct.waitUntilRenderFlush();
    await viaWriter.waitUntilRenderFlush();
    writer.flush();
    await reference.output.done;
    reference.settle();
    const intended = reference.bottom(rows);
    for (; checked < output.writes.length; checked++) {
      const bytes = output.writes[checked];
      if (!fullscreen) assert.doesNotMatch(bytes, /\x1b\[[23]J/, 'inline output erases the screen or scrollback');
      await write(real, bytes);
      frames++;
      assert.equal(firstDifference(screenLines(real), intended), null, `after write ${checked}: ${JSON.stringify(bytes)}`);
    }
    // The reference's rows above its bottom `rows` lines, as they are now.
    const nextTop = Math.max(0, reference.extent - rows);
    for (; top < nextTop; top++) committed.push(reference.line(top));
    usedAlternate ||= alternate();
    if (!fullscreen && !usedAlternate && !resized) {
      assert.equal(firstDifference(scrollbackLines(real), committed), null, 'the scrollback holds each line that left, once');
    }
  };

  await settle();
  for (let step = 1; step < app.steps; step++) {
    if (resize !== null && step === resize.at) {
      ({ columns, rows } = resize);
      output.resize(columns, rows);
      reference.output.resize(columns, rows, TALL);
      reference.restart();
      resized = true;
      // Ink draws its last frame again at the new size.
      await settle();
    }
    viaWriter.rerender(app.view(step));
    direct.rerender(app.view(step));
    await settle();
  }
  viaWriter.unmount();
  direct.unmount();
  await new Promise((resolve) => writer.end(resolve));
  for (; checked < output.writes.length; checked++, frames++) await write(real, output.writes[checked]);
  const stats = writer.stats;

  if (!fullscreen && !usedAlternate && !resized) {
    // All that is left is the history: what left the screen as it was then,
    // the rest of the frame as the app left it.
    const frame = Array.from({ length: reference.extent - top }, (_, y) => reference.line(top + y));
    const history = Array.from({ length: real.buffer.active.length }, (_, y) => lineCells(real, y));
    while (history.length > 0 && history.at(-1).length === 0) history.pop();
    while (frame.length > 0 && frame.at(-1).length === 0) frame.pop();
    assert.equal(firstDifference(history, [...committed, ...frame]), null, 'the history after end()');
  }
  return { real, reference, frames, stats, output, usedAlternate };
}

test('Ink apps through the writer show the bottom of the frame the app drew, after every write', async (t) => {
  const all = await apps();
  const cases = [
    ['a list whose highlight moves', all.list, {}],
    ['the same with incremental rendering', all.list, { inkExtra: { incrementalRendering: true } }],
    ['a list taller than the screen', all.tallList, {}],
    ['a transcript that grows past the screen', all.transcript, {}],
    ['<Static> output above a live line', all.staticLog, {}],
    ['a live box under a growing <Static> log', all.logAndBox, {}],
    ['a transcript moving into <Static>', all.staticTranscript, {}],
    ['a chat transcript taller than the screen, one cell a frame', all.chat(60, false), {}],
    ['a spinner in 24-bit colour with CJK text', all.spinner, {}],
    ['a resize mid-run', all.list, { resize: { at: 5, columns: 90, rows: 30 } }],
    ['a list taller than the screen, resized to fewer rows', all.tallList, { resize: { at: 4, columns: 120, rows: 25 } }],
    ['the alternate screen', all.spinner, { inkExtra: { alternateScreen: true } }],
    ['fullscreen', all.transcript, { fullscreen: true }],
  ];
  for (const [name, app, options] of cases) {
    await t.test(name, async () => {
      const { frames, stats, usedAlternate } = await runBoth(app, options);
      assert.equal(usedAlternate, Boolean(options.fullscreen || options.inkExtra?.alternateScreen));
      // Every step changes what the screen shows.
      assert.ok(frames >= app.steps, `only ${frames} writes for ${app.steps} steps`);
      assert.equal(stats.frames, frames);
      assert.equal(stats.dropped, 0);
    });
  }
});

test('end() leaves the frame on the screen and the cursor shown at column 0 below its last line', async () => {
  const { spinner } = await apps();
  const { real, output } = await runBoth(spinner);
  const buffer = real.buffer.active;
  const cursorLine = buffer.baseY + buffer.cursorY;
  assert.equal(buffer.cursorX, 0);
  assert.ok(lineCells(real, cursorLine - 1).length > 0, 'the line above the cursor is the frame\'s last');
  assert.equal(lineCells(real, cursorLine).length, 0);
  assert.match(output.writes.at(-1), /\x1b\[\?25h$/);
});
