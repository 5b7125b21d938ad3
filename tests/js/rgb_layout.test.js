'use strict';
// The rgb layout, colour depths, hyperlinks, grapheme clusters and
// synchronized output, judged by a real terminal emulator; and the options
// and texts a renderer refuses.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer, ESC } = require('./lib/native.js');
const { emulator, write } = require('./lib/screen.js');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { KIND_RGB, nextRgbFrame, randomRgbFrame, randomSource, registerTexts, rgbUpdates } = require('./lib/rgb_frames.js');
const { outsideMismatches, paintOutside, penProbe, rgbScreenMismatches } = require('./lib/rgb_screen.js');

const SYNC_ON = `${ESC}[?2026h`;
const SYNC_OFF = `${ESC}[?2026l`;
const LINK_CLOSE = `${ESC}]8;;${ESC}\\`;
// Larger than every grid drawn on it, with text around the grid.
const SCREEN = { cols: 30, rows: 8 };

test('random rgb frames show exactly the intended cells at every colour depth', async (t) => {
  for (const [seed, colors, synchronized] of [[1, 'truecolor', false], [2, 'truecolor', true], [3, '256', false],
    [4, '16', false], [5, 'none', true]]) {
    await t.test(`seed ${seed}, ${colors}${synchronized ? ', synchronized' : ''}`, async () => {
      const rng = randomSource(seed);
      const width = rng.int(1, SCREEN.cols);
      const height = rng.int(1, SCREEN.rows);
      const renderer = new Renderer(width, height, { layout: 'rgb', colors, synchronized });
      const texts = registerTexts(renderer);
      const term = emulator(SCREEN);
      const grid = { width, height };
      await write(term, paintOutside(term, grid));
      let cells = randomRgbFrame(rng, width, height, texts);
      for (let step = 0; step < 25; step++) {
        const update = renderer.renderDiff(cells);
        const lastLink = update.lastIndexOf(`${ESC}]8;;`);
        if (lastLink !== -1) assert.equal(update.slice(lastLink, lastLink + LINK_CLOSE.length), LINK_CLOSE, 'no link left open');
        assert.equal(update.startsWith(SYNC_ON), synchronized && update !== `${ESC}[0m`, `step ${step} synchronized`);
        await write(term, update);
        assert.equal(term.modes.synchronizedOutputMode, false, 'the update ends the synchronized mode it began');
        const mismatches = rgbScreenMismatches(term, { cells, width, height, depth: colors, texts });
        assert.deepEqual(mismatches.slice(0, 5), [], `step ${step}`);
        assert.deepEqual(outsideMismatches(term, grid).slice(0, 3), [], `step ${step}`);
        const pen = penProbe(term, grid, update);
        await write(term, pen.bytes);
        assert.deepEqual(pen.check(), [], `step ${step}`);
        await write(term, paintOutside(term, grid));
        cells = nextRgbFrame(rng, cells, width, height, texts);
      }
      renderer.renderDiff(cells);
      assert.equal(renderer.renderDiff(cells.slice()), `${ESC}[0m`, 'the stored frame is the frame drawn last');
      term.dispose();
    });
  }
});

test('a synchronized update holds the emulator in mode 2026 until its last bytes, in both layouts', async () => {
  for (const layout of ['basic', 'rgb']) {
    const words = layout === 'rgb' ? 4 : 2;
    const renderer = new Renderer(3, 1, { layout, synchronized: true });
    const cells = new Uint32Array(3 * words);
    for (let x = 0; x < 3; x++) cells[words * x] = 0x61 + x;
    if (layout === 'basic') for (let x = 0; x < 3; x++) cells[2 * x + 1] = 0xffff;
    const update = renderer.renderDiff(cells);
    const plain = new Renderer(3, 1, { layout }).renderDiff(cells);
    assert.equal(update, SYNC_ON + plain + SYNC_OFF, layout);
    const term = emulator({ cols: 3, rows: 1 });
    await write(term, update.slice(0, -SYNC_OFF.length));
    assert.equal(term.modes.synchronizedOutputMode, true, layout);
    await write(term, SYNC_OFF);
    assert.equal(term.modes.synchronizedOutputMode, false, layout);
    assert.equal(term.buffer.active.getLine(0).translateToString(), 'abc', layout);
    assert.equal(renderer.renderDiff(cells), `${ESC}[0m`, `${layout}: an unchanged frame is the reset alone`);
    term.dispose();
  }
});

test('render writes the bytes of renderDiff, options and all', () => {
  for (const options of [{ synchronized: true }, { colors: '256' }]) {
    const sequence = { seed: 9, width: 40, height: 6, steps: 12, options };
    const child = path.join(__dirname, 'fixtures', 'render_child.js');
    const result = spawnSync(process.execPath, [child, 'rgb', JSON.stringify(sequence)], { maxBuffer: 1 << 26 });
    assert.equal(result.stderr.toString(), 'done');
    const expected = rgbUpdates(Renderer, sequence, (renderer, cells) => renderer.renderDiff(cells)).join('');
    assert.equal(result.stdout.toString(), expected, JSON.stringify(options));
  }
});

test('layouts, options and the cell array each layout needs', () => {
  assert.equal(new Renderer(1, 1).layout, 'basic');
  assert.equal(new Renderer(1, 1, undefined).layout, 'basic');
  assert.equal(new Renderer(1, 1, { layout: undefined, colors: undefined }).layout, 'basic');
  const rgb = new Renderer(2, 1, { layout: 'rgb', colors: '16', synchronized: false, compact: false, fullWidth: false });
  assert.equal(rgb.layout, 'rgb');
  assert.throws(() => rgb.renderDiff(new Uint32Array(7)), {
    name: 'Error',
    code: 'InvalidArg',
    message: 'Expected at least 8 cell array elements, got 7',
  });
  rgb.resize(3, 1);
  assert.equal(rgb.layout, 'rgb');
  assert.throws(() => rgb.renderDiff(new Uint32Array(8)), { message: 'Expected at least 12 cell array elements, got 8' });
  const red = new Uint32Array([0x41, 0, KIND_RGB | 0xff0000, 0, 0x42, 0, 0, 0, 0x43, 0, 0, 0]);
  assert.equal(rgb.renderDiff(red), `${ESC}[0m${ESC}[1;1H${ESC}[91mA${ESC}[39mBC`);
});

test('refused options are TypeErrors that name the option', () => {
  const layoutNames = "'basic' or 'rgb'";
  const depthNames = "'truecolor', '256', '16' or 'none'";
  const cases = [
    [5, 'ObjectExpected', 'Expected the Renderer options to be an object, got Number'],
    [null, 'ObjectExpected', 'Expected the Renderer options to be an object, got Null'],
    ['rgb', 'ObjectExpected', 'Expected the Renderer options to be an object, got String'],
    [{ layout: 'RGB' }, 'InvalidArg', `Expected Renderer option \`layout\` to be ${layoutNames}, got 'RGB'`],
    [{ layout: 4 }, 'StringExpected', `Expected Renderer option \`layout\` to be ${layoutNames}, got Number`],
    [{ layout: null }, 'StringExpected', `Expected Renderer option \`layout\` to be ${layoutNames}, got Null`],
    [{ colors: 256 }, 'StringExpected', `Expected Renderer option \`colors\` to be ${depthNames}, got Number`],
    [{ colors: 'full' }, 'InvalidArg', `Expected Renderer option \`colors\` to be ${depthNames}, got 'full'`],
    [{ colors: 'x'.repeat(100) }, 'InvalidArg', `Expected Renderer option \`colors\` to be ${depthNames}, got '${'x'.repeat(40)}...'`],
    [{ synchronized: 1 }, 'BooleanExpected', 'Expected Renderer option `synchronized` to be a boolean, got Number'],
    [{ compact: 'yes' }, 'BooleanExpected', 'Expected Renderer option `compact` to be a boolean, got String'],
    [{ fullWidth: null }, 'BooleanExpected', 'Expected Renderer option `fullWidth` to be a boolean, got Null'],
  ];
  for (const [options, code, message] of cases) {
    assert.throws(() => new Renderer(2, 1, options), { name: 'TypeError', code, message }, JSON.stringify(options));
  }
  const thrown = new Error('from the getter');
  assert.throws(() => new Renderer(1, 1, { get layout() { throw thrown; } }), (error) => error === thrown);
});

const several = (byte) => `Grapheme cluster must be one extended grapheme cluster, but a second one starts at byte ${byte}`;

test('hyperlink and grapheme give one number per text and refuse unsafe texts with a RangeError', () => {
  const r = new Renderer(1, 1, { layout: 'rgb' });
  assert.equal(r.hyperlink('https://a.example/'), 1);
  assert.equal(r.hyperlink('https://b.example/'), 2);
  assert.equal(r.hyperlink('https://a.example/'), 1);
  const flag = r.grapheme('\u{1F1EF}\u{1F1F5}');
  assert.equal(flag, 0x80000001);
  assert.equal(r.grapheme('\u{1F1EF}\u{1F1F5}'), flag);
  assert.equal(r.grapheme('e\u0301'), 0x80000002);

  const refused = [
    ['hyperlink', '', 'Hyperlink URI must not be empty'],
    ['hyperlink', 'https://a.example/\x1b]8;;x', 'Hyperlink URI holds a byte outside printable ASCII (0x21-0x7E) at byte 18; percent-encode it'],
    ['hyperlink', 'https://a.example/ b', 'Hyperlink URI holds a byte outside printable ASCII (0x21-0x7E) at byte 18; percent-encode it'],
    ['hyperlink', 'https://a.example/\u00e9', 'Hyperlink URI holds a byte outside printable ASCII (0x21-0x7E) at byte 18; percent-encode it'],
    ['hyperlink', `https://a.example/${'x'.repeat(2031)}`, 'Hyperlink URI is 2049 bytes long, more than 2048'],
    ['grapheme', '', 'Grapheme cluster must not be empty'],
    ['grapheme', 'x', 'Grapheme cluster must hold at least 2 code points; a single one goes in the cell itself'],
    ['grapheme', 'a\x1b[2J', 'Grapheme cluster holds the control character U+001B'],
    ['grapheme', 'a\u009b', 'Grapheme cluster holds the control character U+009B'],
    ['grapheme', 'e'.repeat(129), 'Grapheme cluster is 129 bytes long, more than 128'],
    // A cell draws one grapheme: more would take columns the cell lacks.
    ['grapheme', 'ab', several(1)],
    ['grapheme', 'x'.repeat(128), several(1)],
    ['grapheme', 'a\ud800', several(1)],
    ['grapheme', 'e\u0301f', several(3)],
    ['grapheme', '\u{1F1EF}\u{1F1F5}\u{1F1EB}', several(8)],
  ];
  for (const [method, text, message] of refused) {
    assert.throws(() => r[method](text), { name: 'RangeError', code: 'InvalidArg', message }, `${method} ${JSON.stringify(text)}`);
  }
  assert.equal(r.hyperlink(`https://a.example/${'x'.repeat(2030)}`), 3, 'a URI of 2048 bytes');
  assert.throws(() => r.hyperlink(42), { code: 'StringExpected', message: 'Hyperlink URI must be a string, got Number' });
  assert.throws(() => r.grapheme(null), { code: 'StringExpected', message: 'Grapheme cluster must be a string, got Null' });
});

test('grapheme takes exactly the texts the segmenter of celldelta/cells finds to be one grapheme', () => {
  // Code points of every grapheme break kind (none newer than Unicode 15, so
  // that every Node's segmenter knows them): letters, marks, spacing marks,
  // joiners, prepended marks, regional indicators, Hangul jamo and
  // syllables, pictographs, conjunct consonants and virama, Thai.
  const pool = [
    0x61, 0x301, 0x308, 0x200d, 0xfe0f, 0x20e3, 0x1f3fb, 0x600, 0x110bd, 0x1f1ef, 0x1f1f5, 0x1f1eb,
    0x1100, 0x1161, 0x11a8, 0xac00, 0xac01, 0x2764, 0x1f469, 0x1f4bb, 0x915, 0x937, 0x94d, 0x93f,
    0x903, 0xe01, 0xe33, 0x31, 0xe0061, 0x2028,
  ];
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const r = new Renderer(1, 1, { layout: 'rgb' });
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) % pool.length;
  const disagreements = [];
  let accepted = 0;
  for (let n = 0; n < 20000; n++) {
    const length = 2 + (n % 5);
    const text = String.fromCodePoint(...Array.from({ length }, next));
    const one = [...segmenter.segment(text)].length === 1;
    let taken;
    try {
      r.grapheme(text);
      taken = true;
    } catch (error) {
      assert.equal(error.name, 'RangeError', error.message);
      taken = false;
    }
    // U+2028 is a break of its own, so neither side takes it in a cluster.
    if (taken !== one) disagreements.push(text);
    if (taken) accepted += 1;
    if (accepted > 2000) r.clearTexts(), (accepted = 0);
  }
  const shown = disagreements.slice(0, 5).map((text) => [...text].map((c) => c.codePointAt(0).toString(16)).join(' '));
  assert.deepEqual(shown, []);
});

test('clearTexts forgets the numbers and redraws every cell', () => {
  const r = new Renderer(1, 1, { layout: 'rgb' });
  const id = r.hyperlink('https://a.example/');
  const frame = new Uint32Array([0x61, id, 0, 0]);
  assert.match(r.renderDiff(frame), /\]8;;https:\/\/a\.example\//);
  assert.equal(r.renderDiff(frame), `${ESC}[0m`);
  r.clearTexts();
  assert.equal(r.renderDiff(frame), `${ESC}[0m${ESC}[1;1Ha`, 'the old id names nothing now');
  assert.equal(r.hyperlink('https://c.example/'), 1);
});

test('a full hyperlink table is a RangeError until it is cleared', () => {
  const r = new Renderer(1, 1, { layout: 'rgb' });
  for (let n = 1; n <= 65535; n++) r.hyperlink(`u:${n}`);
  assert.equal(r.hyperlink('u:65535'), 65535);
  assert.throws(() => r.hyperlink('u:more'), {
    name: 'RangeError',
    code: 'InvalidArg',
    message: 'The hyperlink table is full (65535 in use); clearTexts() empties it',
  });
  r.clearTexts();
  assert.equal(r.hyperlink('u:more'), 1);
});
