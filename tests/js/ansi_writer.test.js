'use strict';
// The terminal writer with hand-written input: what its screen model makes
// of each kind of sequence (judged by @xterm/headless drawing the same bytes
// on a screen tall enough for them), frame boundaries, what passes through
// and what is dropped, stats, flush, repaint and resize.
const test = require('node:test');
const assert = require('node:assert/strict');
const { createTerminalWriter } = require('../../lib/ansi/index.js');
const { EmulatorOutput, Reference, emulator, firstDifference, lineCells, screenLines, write } = require('./lib/string-frames.js');
const { randomSource } = require('./lib/frames.js');

function writerOn(columns, rows, options = {}) {
  const real = emulator(columns, rows);
  const output = new EmulatorOutput(real);
  const writer = createTerminalWriter({ output, colors: 'truecolor', ...options });
  return { real, output, writer };
}

// Writes each chunk to the writer and to a tall reference, one frame per
// chunk; the real screen must show the bottom rows of the reference. An
// absolute row counts from the top of the screen, which shows the bottom
// rows of the frame: the reference gets it moved down to there.
async function sameAsReference(chunks, { columns = 20, rows = 5 } = {}) {
  const { real, output, writer } = writerOn(columns, rows);
  const reference = new Reference(columns, rows, 200, { eachUnit: true });
  for (const chunk of chunks) {
    writer.write(chunk);
    writer.flush();
    for (const piece of chunk.split(/(\x1b\[\d*(?:;\d*)?[Hfd])/)) {
      const absolute = /^\x1b\[(\d*)(;\d*)?([Hfd])$/.exec(piece);
      if (absolute === null) {
        reference.output.write(piece);
        continue;
      }
      await reference.output.done;
      reference.settle();
      const row = Math.max(1, Number(absolute[1])) + Math.max(0, reference.extent - rows);
      reference.output.write(`\x1b[${row}${absolute[2] ?? ''}${absolute[3]}`);
    }
    await output.done;
    await reference.output.done;
    reference.settle();
    const difference = firstDifference(screenLines(real), reference.bottom(rows));
    if (difference !== null) return `after ${JSON.stringify(chunk)}: ${difference}`;
  }
  return null;
}

test('the screen model draws what a terminal draws', async () => {
  const wide = '東京';
  const cases = [
    ['text, CR and LF', ['hello\r\nworld', '\rW\n\nx']],
    ['cursor up, down, forward, back', ['abc\ndef\nghi', '\x1b[2AX\x1b[BY\x1b[3CZ\x1b[2DQ', '\x1b[0AR\x1b[10DS']],
    ['CNL, CPL, CHA, CUP, HVP, VPA', ['a\nb\nc\nd', '\x1b[2FX\x1b[EY\x1b[5GZ', '\x1b[2;3HP\x1b[1;1fQ\x1b[3dR\x1b[H\x1b[40GS']],
    ['EL 0-2', ['abcdef\nghijkl\nmnopqr', '\x1b[A\x1b[3G\x1b[K\x1b[A\x1b[1K\x1b[2B\x1b[2K']],
    ['ED 0-2 keep rows, ED 3 changes no cell', ['abc\ndef\nghi\njkl', '\x1b[2;2H\x1b[J', 'x\ny\nz\x1b[2;2H\x1b[1J', '\x1b[3J', '\x1b[2J']],
    ['erasing takes the background colour', ['\x1b[44mab\x1b[K\ncd\x1b[0m\x1b[2X']],
    ['ECH', ['abcdefgh', '\x1b[3G\x1b[3X', '\x1b[X']],
    ['BS and TAB', ['ab\bX\tY\t\tZ', '\b\b\bW']],
    ['autowrap at the right edge', ['x'.repeat(47), '\nshort', '\x1b[?7l', '\n' + 'y'.repeat(30), '\x1b[?7h']],
    ['a line exactly as wide as the screen', ['a'.repeat(20) + '\nb', 'c'.repeat(20), 'd']],
    ['a wide character that does not fit goes to the next line', ['x'.repeat(19) + wide, '\n' + wide.repeat(5) + 'z']],
    ['over half of a wide character', [`${wide}${wide}`, '\x1b[2GX\x1b[5GY', '\x1b[1G\x1b[1X']],
    ['styles and 24-bit colour', ['\x1b[1;3;4;38;2;10;20;30;48;5;200mstyled\x1b[0m plain \x1b[9;7m x']],
    ['combining marks and emoji', ['e\u0301 ✓ 😀 x', '\n\u00e9\u0300z']],
    ['a frame taller than the screen', [Array.from({ length: 12 }, (_, i) => `line ${i}`).join('\n'), '\x1b[11A\x1b[2Kfirst', '\x1b[H\x1b[Jredrawn\nfrom\nthe top']],
    ['absolute rows from the top of the screen', [Array.from({ length: 8 }, (_, i) => `row ${i}`).join('\n'), '\x1b[2;3HX\x1b[4dY', '\x1b[1;1H\x1b[J' + 'new\n'.repeat(6) + 'end']],
    ['save and restore the cursor', ['abc\x1b7\ndef\x1b8X', '\x1b[s\x1b[2;1HY\x1b[uZ']],
    ['other controls draw nothing', ['a\x00b\x01c\x7fd\x0ee']],
  ];
  for (const [name, chunks] of cases) {
    assert.equal(await sameAsReference(chunks), null, name);
  }
});

test('a frame boundary ends a synchronized update, or else the writes of one turn', async (t) => {
  const { output, writer } = writerOn(20, 5);
  writer.write('a');
  writer.write('b');
  assert.equal(output.writes.length, 0, 'nothing before the boundary');
  await new Promise(setImmediate);
  assert.equal(output.writes.length, 1);
  writer.write('\x1b[?2026hc');
  await new Promise(setImmediate);
  await new Promise(setImmediate);
  writer.write('d');
  await new Promise(setImmediate);
  assert.equal(output.writes.length, 1, 'an open synchronized update is no boundary');
  writer.write('e\x1b[?2026lf');
  assert.equal(output.writes.length, 2, 'the end of the update is one, at once');
  assert.match(output.writes[1], /cde/);
  assert.doesNotMatch(output.writes[1], /f/);
  await new Promise(setImmediate);
  assert.equal(output.writes.length, 3);
  await new Promise(setImmediate);
  assert.equal(output.writes.length, 3, 'a boundary with nothing to draw is no frame');
  assert.equal(writer.stats.frames, 3);

  t.mock.timers.enable({ apis: ['setTimeout', 'setImmediate'] });
  writer.write('\x1b[?2026hg');
  t.mock.timers.tick(499);
  assert.equal(output.writes.length, 3);
  t.mock.timers.tick(1);
  assert.equal(output.writes.length, 4, 'an update left open ends after 500 ms');
  writer.write('h');
  writer.flush();
  assert.equal(output.writes.length, 5, 'flush() writes before it returns');
  t.mock.timers.reset();
});

test('safe sequences that change no cell pass through in order; the rest are dropped and counted', async () => {
  const { output, writer } = writerOn(40, 5);
  const passed = [
    '\x1b]0;a title\x07', '\x1b]2;another\x1b\\', '\x07', '\x1b[22;0t', '\x1b[?2004h', '\x1b[?1000h',
    '\x1b[?1006h', '\x1b[?1004h', '\x1b[>1u', '\x1b[<u', '\x1b[5 q', '\x1b[?1000l',
    '\x1b]9;4;1;42\x07', '\x1b]9;4;3\x07', '\x1b]9;4;0\x07', '\x1b]9;build finished\x07', '\x1b]777;notify;Build;done\x07',
    '\x1b]99;i=1:d=0;hello\x1b\\', '\x1b[23;0t',
  ];
  const dropped = [
    '\x1bPq#0;2;0;0;0#0!10~\x1b\\', '\x1b_Gf=24;AAAA\x1b\\', '\x1b^privacy\x1b\\', '\x1bXstring\x1b\\',
    '\x1b[6n', '\x1b[?1h', '\x1b[5;10r', '\x1b[2L', '\x1b]1337;File=x\x07', '\x1b]52;c;?\x07', '\x1b]0;bad\x9btitle\x07',
    '\x1bc', '\x1b[?2031h',
    // The clipboard only when the writer is made with clipboard: true.
    '\x1b]52;c;aGVsbG8=\x07',
    '\x1b]9;4;7;10\x07', '\x1b]9;4;1;1000\x07', '\x1b]777;exec;rm\x07', `\x1b]9;${'long '.repeat(1000)}\x07`, '\x1b]9;bad\x9ctext\x07',
    '\x1b[22;7t', '\x1b[21t',
  ];
  writer.write(`a${passed.slice(0, 6).join('')}b${dropped.join('x')}${passed.slice(6).join('')}c`);
  writer.flush();
  const bytes = output.writes.join('');
  let from = 0;
  for (const sequence of passed) {
    const at = bytes.indexOf(sequence.replace('\x07', '\x1b\\').replace(/^\x1b\\$/, '\x07'), from);
    assert.ok(at >= from, `${JSON.stringify(sequence)} passed, in order`);
    from = at;
  }
  assert.equal(writer.stats.dropped, dropped.length);
  assert.doesNotMatch(bytes, /\x1b[P_^X]|1337|\x1b\[6n|\x1b\[5;10r|\x1bc|\x9b|\?\x07|\x1b\]52|exec|long|\[21t|22;7t/);
  await output.done;
  assert.equal(lineCells(output.term, 0).map((cell) => cell[0]).join(''), `abx${'x'.repeat(dropped.length - 2)}c`);
});

test('inline, nothing the app sends erases the screen or the scrollback', async () => {
  const { real, output, writer } = writerOn(20, 4);
  writer.write('one\ntwo\nthree\nfour\nfive\nsix');
  writer.flush();
  writer.write('\x1b[2J\x1b[3J\x1b[Hfresh\x1b[J');
  writer.flush();
  await output.done;
  assert.doesNotMatch(output.writes.join(''), /\x1b\[[23]J/);
  const history = Array.from({ length: real.buffer.active.length }, (_, y) => lineCells(real, y).map((cell) => cell[0]).join(''));
  assert.deepEqual(history.slice(0, 2), ['one', 'two'], 'the lines that left stay as they were');
  assert.deepEqual(history.slice(2).filter(Boolean), ['fresh'], 'the live region follows the app, from the top of the screen');
});

test('stats count UTF-8 bytes both ways, and flush() and repaint() write before they return', async () => {
  const { real, output, writer } = writerOn(20, 4);
  writer.write('東京 ✓\n');
  writer.write(Buffer.from('héllo'));
  writer.flush();
  assert.equal(writer.stats.bytesIn, Buffer.byteLength('東京 ✓\nhéllo'));
  writer.repaint();
  assert.equal(output.writes.length, 2);
  assert.match(output.writes[1], /東京 ✓/, 'every cell again');
  await output.done;
  const shown = screenLines(real);
  assert.equal(writer.stats.bytesOut, output.writes.reduce((sum, text) => sum + Buffer.byteLength(text), 0));
  assert.equal(writer.stats.frames, 2);
  writer.repaint();
  await output.done;
  assert.deepEqual(screenLines(real), shown);
});

test('columns, rows and resize come from the output; the cursor ends as the app left it', async () => {
  const { real, output, writer } = writerOn(30, 6);
  assert.equal(writer.isTTY, true);
  assert.deepEqual([writer.columns, writer.rows], [30, 6]);
  let resized = 0;
  writer.on('resize', () => {
    resized++;
    assert.deepEqual([writer.columns, writer.rows], [25, 5], 'the new size when the event comes');
  });
  output.resize(25, 5);
  assert.equal(resized, 1);
  writer.write('first\nsecond\x1b[A\x1b[3G\x1b[?25h');
  writer.flush();
  await output.done;
  const buffer = real.buffer.active;
  assert.deepEqual([buffer.cursorX, buffer.cursorY], [2, 0]);
  assert.match(output.writes.at(-1), /\x1b\[\?25h$/);
  writer.write('\x1b[?25l');
  writer.flush();
  assert.match(output.writes.at(-1), /\x1b\[\?25l$/);
  await new Promise((resolve) => writer.end(resolve));
  await output.done;
  assert.equal(real.buffer.active.cursorX, 0);
  assert.equal(real.buffer.active.cursorY, 2, 'below the last line');
  assert.match(output.writes.at(-1), /\x1b\[\?25h$/);
});

test('fullscreen draws on the alternate screen and leaves it on end()', async () => {
  const { real, output, writer } = writerOn(20, 4, { fullscreen: true });
  writer.write('a\nb\nc\nd\ne');
  writer.flush();
  await output.done;
  assert.equal(real.buffer.active.type, 'alternate');
  assert.deepEqual(screenLines(real).map((cells) => cells.map((cell) => cell[0]).join('')), ['b', 'c', 'd', 'e']);
  await new Promise((resolve) => writer.end(resolve));
  await output.done;
  assert.equal(real.buffer.active.type, 'normal');
  assert.equal(real.buffer.active.length, 4, 'nothing reached the scrollback');
});

test('options are checked', () => {
  assert.throws(() => createTerminalWriter({ output: 42 }), TypeError);
  assert.throws(() => createTerminalWriter({ output: new EmulatorOutput(emulator(4, 4)), synchronized: 'yes' }), TypeError);
  assert.throws(() => createTerminalWriter({ output: new EmulatorOutput(emulator(4, 4)), clipboard: 'yes' }), TypeError);
  // An unknown name is refused before any value is looked at.
  for (const options of [{ fullScreen: true }, { output: 42, fullScreen: true }]) {
    assert.throws(() => createTerminalWriter(options), { name: 'TypeError', code: 'InvalidArg', message: 'createTerminalWriter has no option "fullScreen"' });
  }
});

test('log-update frames through the writer show what they show on a tall terminal', async () => {
  const { createLogUpdate } = await import('log-update');
  const columns = 40;
  const rows = 8;
  const { real, output, writer } = writerOn(columns, rows);
  const reference = new Reference(columns, rows, 200);
  const viaWriter = createLogUpdate(writer, { showCursor: true });
  const direct = createLogUpdate(reference.output, { showCursor: true });
  for (let step = 0; step < 14; step++) {
    const lines = Array.from({ length: 2 + (step % 5) }, (_, i) => `\x1b[3${1 + (i % 6)}m${'#'.repeat(1 + ((step + i) % 9))}\x1b[0m row ${i}`);
    const frame = [`\x1b[1m${'⠋⠙⠹⠸⠼'[step % 5]} step ${step}\x1b[0m 東京`, ...lines].join('\n');
    for (const log of [viaWriter, direct]) {
      log(frame);
      if (step % 6 === 5) log.done();
    }
    writer.flush();
    await output.done;
    await reference.output.done;
    reference.settle();
    assert.equal(firstDifference(screenLines(real), reference.bottom(rows)), null, `step ${step}`);
  }
  assert.equal(writer.stats.dropped, 0);
});

test('random writes of every sequence the model follows draw what a terminal draws', async () => {
  const random = randomSource(0xa115);
  // Characters whose width every terminal agrees on (emoji are narrow in some).
  const texts = ['a', 'word ', 'x'.repeat(25), '東京', '한', 'é', '—│', ' '];
  const pick = () => {
    const n = random.int(1, 9);
    const k = random.int(0, 21);
    switch (k) {
      case 0: return `\x1b[${n}A`;
      case 1: return `\x1b[${n}B`;
      case 2: return `\x1b[${n}C`;
      case 3: return `\x1b[${n}D`;
      case 4: return `\x1b[${random.int(1, 25)}G`;
      case 5: return `\x1b[${random.int(1, 12)};${random.int(1, 25)}H`;
      case 6: return `\x1b[${random.int(0, 2)}K`;
      case 7: return `\x1b[${random.int(0, 2)}J`;
      case 8: return `\x1b[${n}X`;
      case 9: return `\x1b[${n}E`;
      case 10: return `\x1b[${n}F`;
      case 11: return `\x1b[${random.int(1, 12)}d`;
      case 12: return random.pick(['\r', '\n', '\b', '\t', '\r\n']);
      case 13: return `\x1b[${random.pick(['0', '1', '4', '7', '31', '44', '38;2;9;99;199', '48;5;22', '22;24', '39;49'])}m`;
      // Autowrap off is left to the table above: a terminal then lets text
      // overwrite half of a wide character, which cells cannot hold.
      case 14: return random.pick(['\x1b7', '\x1b8']);
      default: return random.pick(texts);
    }
  };
  for (let round = 0; round < 30; round++) {
    const chunks = Array.from({ length: 6 }, () => Array.from({ length: random.int(1, 12) }, pick).join(''));
    const difference = await sameAsReference(chunks, { columns: 20, rows: 6 });
    assert.equal(difference, null, `round ${round}: ${JSON.stringify(chunks)}`);
  }
});

test('while the output asks to wait, frames wait, and the drain draws the latest', async () => {
  const { real, output, writer } = writerOn(20, 4);
  let full = true;
  const write = output.write.bind(output);
  output.write = (data) => {
    write(data);
    return !full;
  };
  writer.write('one');
  await new Promise(setImmediate);
  writer.write('\rtwo');
  await new Promise(setImmediate);
  writer.write('\rthree');
  await new Promise(setImmediate);
  assert.equal(output.writes.length, 1, 'nothing more until the drain');
  full = false;
  output.emit('drain');
  assert.equal(output.writes.length, 2);
  await output.done;
  assert.deepEqual(screenLines(real)[0].map((cell) => cell[0]).join(''), 'three');
  full = true;
  writer.write('\rfour');
  writer.flush();
  writer.write('\rfive');
  writer.flush();
  assert.equal(output.writes.length, 4, 'flush() writes all the same');
});

test('a link the app writes reaches the terminal around exactly its text; a refused URI is dropped', async () => {
  const { output, writer } = writerOn(30, 3);
  writer.write('see \x1b]8;;https://example.com/a\x1b\\the docs\x1b]8;;\x1b\\ or \x1b]8;;bad uri\x07this\x1b]8;;\x07.');
  writer.flush();
  const bytes = output.writes.join('');
  assert.match(bytes, /\x1b\]8;;https:\/\/example\.com\/a\x1b\\the docs\x1b\]8;;\x1b\\/);
  assert.doesNotMatch(bytes, /bad uri/);
  await output.done;
  assert.equal(screenLines(output.term)[0].map((cell) => cell[0]).join(''), 'see the docs or this.');
});

test('another writer on the same output: the pending frame first, then its text where the app\'s cursor is, in order', async () => {
  const { createLogUpdate } = await import('log-update');
  for (const fullscreen of [false, true]) {
    for (const flush of [false, true]) {
      const { real, output, writer } = writerOn(30, 6, { fullscreen });
      const log = createLogUpdate(writer, { showCursor: true });
      const stray = new console.Console(output);
      for (let i = 1; i <= 5; i++) log(`count ${i}`);
      log.done();
      if (flush) writer.flush();
      stray.log('all done');
      await new Promise(setImmediate);
      await output.done;
      const text = screenLines(real).map((cells) => cells.map((cell) => cell[0]).join(''));
      assert.deepEqual(text.slice(0, 3), ['count 5', 'all done', ''], `fullscreen ${fullscreen}, flush ${flush}`);
      await new Promise((resolve) => writer.end(resolve));
      assert.equal(output.write, Object.getPrototypeOf(output).write, 'the output\'s own write is back');
    }
  }
});

test('the pen is back at the default on every way out: end, destroy, and an exit without either', async () => {
  const { spawnSync } = require('node:child_process');
  const path = require('node:path');
  const child = path.join(__dirname, 'fixtures', 'writer_exit_child.js');
  for (const way of ['end', 'destroy', 'exit']) {
    const r = spawnSync(process.execPath, [child, way], { encoding: 'utf8', env: { ...process.env } });
    assert.equal(r.status, 0, r.stderr);
    const term = emulator(40, 4);
    // What the shell prints next.
    await write(term, `${r.stdout}prompt$`);
    const cells = screenLines(term).find((line) => line.map((cell) => cell[0]).join('').startsWith('prompt'));
    assert.ok(cells, `${way}: ${JSON.stringify(r.stdout)}`);
    for (const cell of cells) assert.match(cell, /\/d\/d\/00000000$/, `${way}: the prompt is drawn with the default pen`);
    assert.match(r.stdout, /\x1b\[\?25h$/, `${way}: the cursor shown`);
  }
});

test('a string split across writes is followed once it ends; CAN and SUB cancel one; one never ended is dropped at its bound and the text after drawn', async () => {
  const screenText = (real) => screenLines(real).map((cells) => cells.map((cell) => cell[0]).join(''));
  const cases = [
    // [name, writes, what the screen's first rows show, titles passed, dropped]
    ['a title in three writes', ['a\x1b]0;ti', 'tl', 'e\x07b'], ['ab'], 1, 0],
    ['ST split after its ESC', ['a\x1b]2;title\x1b', '\\b'], ['ab'], 1, 0],
    ['an ESC that is not ST cuts the string', ['a\x1b]2;title\x1b', '[1mb'], ['ab'], 0, 1],
    ['CAN ends a stray OSC', ['a\x1b]0;never', ' ended\x18b'], ['ab'], 0, 1],
    ['SUB ends a stray DCS', ['a\x1bPq#0;2', ';0\x1ab', '\x1b_apc\x1ac'], ['abc'], 0, 2],
    ['CAN inside one write', ['a\x1b]0;x\x18b\x1bXsos\x1ac'], ['abc'], 0, 2],
  ];
  for (const [name, writes, shown, titles, dropped] of cases) {
    const { real, output, writer } = writerOn(20, 3);
    for (const chunk of writes) writer.write(chunk);
    writer.flush();
    await output.done;
    assert.deepEqual(screenText(real).slice(0, shown.length), shown, name);
    assert.equal((output.writes.join('').match(/\x1b\][02];/g) ?? []).length, titles, name);
    assert.equal(writer.stats.dropped, dropped, name);
  }
  // Never ended: held up to its bound only, then the lines after it drawn.
  const { real, output, writer } = writerOn(40, 4);
  writer.write('\x1b]0;stray');
  for (let i = 0; i < 2000; i++) writer.write(`line ${i} of the log after a stray OSC\n`);
  writer.write('the end');
  writer.flush();
  await output.done;
  assert.equal(writer.stats.dropped, 1);
  assert.deepEqual(screenText(real).slice(-2), ['line 1999 of the log after a stray OSC', 'the end']);
});

test('the largest cases of one long line and of a stray string finish', { timeout: 60_000 }, () => {
  const { writer } = writerOn(80, 24);
  writer.write('é'.repeat(320_000));
  writer.write('\x1b]0;stray');
  for (let i = 0; i < 8000; i++) writer.write(`line ${i} of the log after a stray OSC\n`);
  writer.flush();
  assert.equal(writer.stats.dropped, 1);
});

test('shell-integration marks reach the terminal at the row and column they were written at; the clipboard only when asked for', async () => {
  const { real, output, writer } = writerOn(30, 4, { clipboard: false });
  const marks = [];
  real.parser.registerOscHandler(133, (data) => {
    marks.push([data, real.buffer.active.baseY + real.buffer.active.cursorY, real.buffer.active.cursorX]);
    return true;
  });
  writer.write('\x1b]133;A\x07$ \x1b]133;B\x07make\n\x1b]133;C\x07building\nline\nline\nline\n\x1b]133;D;0\x07$ ');
  writer.flush();
  await output.done;
  assert.deepEqual(marks, [['A', 0, 0], ['B', 0, 2], ['C', 1, 0], ['D;0', 5, 0]]);
  assert.deepEqual([real.buffer.active.cursorY, real.buffer.active.cursorX], [3, 2], 'the cursor back where the app left it');
  const copied = [];
  for (const clipboard of [false, true]) {
    const other = writerOn(30, 4, { clipboard });
    other.real.parser.registerOscHandler(52, (data) => {
      copied.push([clipboard, data]);
      return true;
    });
    other.writer.write('\x1b]52;c;aGVsbG8=\x07text');
    other.writer.flush();
    await other.output.done;
    assert.equal(other.writer.stats.dropped, clipboard ? 0 : 1);
  }
  assert.deepEqual(copied, [[true, 'c;aGVsbG8=']]);
});

test("synchronized: 'auto' asks once the input turns raw, keeps the answers from the app's reader, and wraps frames when the terminal says yes", async () => {
  const { PassThrough } = require('node:stream');
  const { output, writer: unused } = writerOn(20, 3);
  unused.destroy();
  const input = Object.assign(new PassThrough(), { isTTY: true, isRaw: false });
  input.setRawMode = (mode) => {
    input.isRaw = mode;
    return input;
  };
  const writes = [];
  output.write = (data) => {
    writes.push(data);
    // The terminal answers the question, and the user types a key meanwhile.
    if (data.includes('\x1b[c')) setImmediate(() => input.write('\x1b[?2026;2$yq\x1b[?62;22c'));
    return true;
  };
  const writer = createTerminalWriter({ output, colors: 'truecolor', synchronized: 'auto', input });
  writer.write('before');
  writer.flush();
  assert.ok(!writes.some((data) => data.includes('$p')), 'no question before the input is raw');
  const typed = [];
  input.on('data', (chunk) => typed.push(String(chunk)));
  input.setRawMode(true);
  assert.ok(writes.some((data) => data.includes('\x1b[?2026$p')), 'asked when it turned raw');
  await new Promise((resolve) => setTimeout(resolve, 50));
  assert.deepEqual(typed, ['q'], 'the key reaches the app, the answers do not');
  writer.write('\rLATER!');
  writer.flush();
  assert.match(writes.at(-1), /^\x1b\[\?2026h.*LATER!.*\x1b\[\?2026l$/s);
  writer.destroy();
  // The override is honoured at once, without a question; with it, frames
  // an app brackets itself are bracketed even when the writer was not asked to.
  const saved = process.env.CELLDELTA_SYNCHRONIZED_OUTPUT;
  process.env.CELLDELTA_SYNCHRONIZED_OUTPUT = '1';
  try {
    for (const synchronized of ['auto', false]) {
      const told = writerOn(20, 3, { synchronized, input });
      told.writer.write(synchronized === 'auto' ? 'x' : '\x1b[?2026hx\x1b[?2026l');
      told.writer.flush();
      assert.match(told.output.writes.at(-1), /^\x1b\[\?2026h.*x.*\x1b\[\?2026l$/s, String(synchronized));
      assert.ok(!told.output.writes.some((data) => data.includes('$p')));
      told.writer.destroy();
    }
  } finally {
    if (saved === undefined) delete process.env.CELLDELTA_SYNCHRONIZED_OUTPUT;
    else process.env.CELLDELTA_SYNCHRONIZED_OUTPUT = saved;
  }
});

test('the inline region under an inline screen: lines logged above a live region reach the scrollback once, styled, and the region stays below them', async () => {
  const { InlineRegion } = require('../../lib/ansi/inline-region.js');
  const real = emulator(30, 5);
  const output = new EmulatorOutput(real);
  const region = new InlineRegion({ output, colors: 'truecolor' });
  region.draw('status 0\nbar ░░░░');
  region.flush();
  const sizes = [];
  for (let i = 1; i <= 8; i++) {
    const before = output.writes.length;
    region.log(`\x1b[32mlog\x1b[m line ${i}`);
    if (i <= 4) region.draw(`status ${i}\nbar ${'▓'.repeat(i % 5)}${'░'.repeat(4 - (i % 5))}`);
    region.flush();
    sizes.push(Buffer.byteLength(output.writes.slice(before).join('')));
  }
  await new Promise((resolve) => region.end(resolve));
  await output.done;
  const history = Array.from({ length: real.buffer.active.length }, (_, y) => lineCells(real, y).map((cell) => cell[0]).join(''));
  while (history.at(-1) === '') history.pop();
  assert.deepEqual(history, [...Array.from({ length: 8 }, (_, i) => `log line ${i + 1}`), 'status 4', 'bar ▓▓▓▓']);
  assert.match(lineCells(real, 0)[0], /rgb|p:2/, 'styled as written');
  // Once the region and the log fill the screen, a line costs itself and a
  // few bytes of scrolling, not the region drawn again.
  const line = Buffer.byteLength('\x1b[32mlog\x1b[m line 8');
  // (scrolling and inserting, and the cursor hidden on its way and shown after)
  assert.ok(sizes.slice(5).every((size) => size <= line + 45), `bytes per logged line: ${sizes}`);
});

test('the inline region shows the cursor where it is placed, through lines logged above it, and ends below its frame at once', async () => {
  const { InlineRegion } = require('../../lib/ansi/inline-region.js');
  const real = emulator(30, 6);
  await write(real, '$ run\r\n');
  const output = new EmulatorOutput(real);
  const region = new InlineRegion({ output, colors: 'truecolor' });
  const shows = async () => {
    await output.done;
    const buffer = real.buffer.active;
    const rows = screenLines(real).map((cells) => cells.map((cell) => cell[0]).join('')).filter(Boolean);
    return { rows, x: buffer.cursorX, y: buffer.cursorY, hidden: real._core.coreService.isCursorHidden };
  };
  const hint = 'hint: tab completes';
  // [region text, cursor, what the terminal shows after it]
  const STEPS = [
    ['name: ab', { x: 8, y: 0 }, { rows: ['$ run', 'name: ab', hint], x: 8, y: 1, hidden: false }],
    ['log', null, { rows: ['$ run', 'checked', 'name: ab', hint], x: 8, y: 2, hidden: false }],
    ['name: abc', { x: 9, y: 7 }, { rows: ['$ run', 'checked', 'name: abc', hint], x: 9, y: 3, hidden: false }],
    ['done', null, { rows: ['$ run', 'checked', 'done'], x: 4, y: 2, hidden: true }],
  ];
  for (const [text, cursor, expected] of STEPS) {
    if (text === 'log') region.log('\x1b[1mchecked\x1b[m');
    else region.draw(text === 'done' ? text : `${text}\n${hint}`, cursor);
    region.flush();
    assert.deepEqual(await shows(), expected, text);
  }
  const writes = output.writes.length;
  region.end();
  assert.ok(output.writes.length > writes, 'written before end() returns');
  assert.deepEqual(await shows(), { rows: ['$ run', 'checked', 'done'], x: 0, y: 3, hidden: false });
});
