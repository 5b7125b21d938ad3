'use strict';
// Cells whose contents would steer the terminal, or put it out of step with
// the renderer's column count, are drawn as a space. A terminal emulator fed
// the update shows the frame as intended, and the update is byte for byte the
// one for the same frame with spaces in those cells.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer, ESC } = require('./lib/native.js');
const { WIDE_CONTINUATION, style } = require('./lib/frames.js');
const { emulator, screenMismatches, write } = require('./lib/screen.js');

const BEL = '\x07';
const CONT = WIDE_CONTINUATION;
// A cell that must reach the terminal as a space.
const space = (cp) => ({ cp: typeof cp === 'string' ? cp.codePointAt(0) : cp, space: true });

// rows: one list per grid row of strings (one narrow cell per character),
// code points and space() cells. Returns the cells, and the same cells with
// a space wherever space() stands.
function grid(rows, st = style()) {
  const cellsOf = (item) => {
    if (typeof item === 'string') return [...item].map((ch) => ({ cp: ch.codePointAt(0) }));
    return [typeof item === 'number' ? { cp: item } : item];
  };
  const gridRows = rows.map((row) => row.flatMap(cellsOf));
  const width = gridRows[0].length;
  assert.deepEqual(gridRows.map((row) => row.length), gridRows.map(() => width), 'row lengths');
  const cells = gridRows.flat();
  const frame = new Uint32Array(2 * cells.length);
  const spaced = new Uint32Array(2 * cells.length);
  cells.forEach(({ cp, space: blank }, i) => {
    frame.set([cp, st], 2 * i);
    spaced.set([blank ? 0x20 : cp, st], 2 * i);
  });
  return { width, height: rows.length, cells: frame, spaced };
}

const cases = [
  {
    name: 'control characters (C0, DEL, C1)',
    rows: [
      ['ab', space(0x1b), ']2;pwned', space(BEL), 'cd', space(0x9d), '0;x', space(0x9c), 'e'],
      ['x', space(0x1b), '[2J', space('\t'), 'y', space('\r'), space('\b'), space('\n'), 'z', space(0x7f), 'tail!   '],
      [space(0x9b), '2J', space(0x1b), 'c', space(0x85), space(0x90), 'q', space(0x9c), space(0x01), space(0x1f), 'end!     '],
    ],
  },
  {
    // The whole row is drawn over an older frame: had the terminal given a
    // mark no column, the row's last cell would keep its old text.
    name: 'zero-width characters',
    before: [['zzzzzzzzzz'], ['zzzzzzzzzz']],
    rows: [
      ['e', space(0x301), 'x', space(0x200b), space(0x200d), space(0xfe0f), space(0x20dd), 'y', space(0xe0100), '!'],
      [0x1100, CONT, space(0x1161), space(0x11a8), space(0xad), 'ab', space(0x3099), 'c', '!'],
    ],
  },
  {
    // The grid is exactly as wide and as high as the screen: a wide character
    // written in the last column would wrap, and in the bottom-right cell
    // scroll the screen up one row.
    name: 'characters wider than the rest of their row',
    rows: [
      ['abcd', space(0x4e2d)],
      ['ABC', space(0x17d8), 'D'],
      ['ab', 0xff01, CONT, space(0x17d8)],
      ['wxyz', space(0x1f600)],
    ],
  },
];

test('cells that would steer the terminal or misplace the row draw as a space', async (t) => {
  for (const { name, rows, before } of cases) {
    await t.test(name, async () => {
      const frame = grid(rows, style({ fg: 2, bg: 17 }));
      const term = emulator({ cols: frame.width, rows: frame.height });
      const titles = [];
      term.onTitleChange((title) => titles.push(title));
      const renderer = new Renderer(frame.width, frame.height);
      const reference = new Renderer(frame.width, frame.height);
      if (before) {
        const old = grid(before);
        await write(term, renderer.renderDiff(old.cells));
        reference.renderDiff(old.cells);
      }
      const update = renderer.renderDiff(frame.cells);
      await write(term, update);

      assert.deepEqual(screenMismatches(term, { ...frame, cells: frame.spaced }).slice(0, 5), []);
      assert.deepEqual(titles, []);
      assert.equal(update, reference.renderDiff(frame.spaced), 'only the characters drawn differ');
      assert.equal(renderer.renderDiff(frame.cells), `${ESC}[0m`, 'the words are stored as given');
      term.dispose();
    });
  }
});
