'use strict';
// Guards the JavaScript baseline: a benchmark against a wrong baseline proves
// nothing, so these are the exact update strings the encoding must produce.
// Run: node bench/js/selfcheck.js (exits non-zero on the first mismatch).
const assert = require('node:assert/strict');
const { JsRenderer, WIDE_CONTINUATION, columnCount } = require('./js-renderer.js');

const PLAIN = 0x0000ffff;
const E = '\x1b';

function style(fg, bg, attrs) {
  return ((attrs << 16) | (bg << 8) | fg) >>> 0;
}

// cells: [codePoint, styleWord] pairs, row-major.
function frame(cells) {
  const words = new Uint32Array(2 * cells.length);
  cells.forEach(([cp, st], i) => {
    words[2 * i] = typeof cp === 'string' ? cp.codePointAt(0) : cp;
    words[2 * i + 1] = st;
  });
  return words;
}

const plain = (text) => [...text].map((c) => [c, PLAIN]);

function check(name, actual, expected) {
  assert.equal(JSON.stringify(actual), JSON.stringify(expected), name);
}

// The worked examples: each a fresh renderer and a sequence of frames.
const examples = [
  {
    name: 'bold coloured second cell',
    grid: [2, 1, 0],
    frames: [
      [frame([['h', PLAIN], ['i', style(1, 255, 0b1)]]), `${E}[0m${E}[1;1Hh${E}[1m${E}[38;5;1mi`],
    ],
    again: true,
  },
  {
    name: 'wide character and row offset',
    grid: [4, 1, 2],
    frames: [
      [frame([[0x4e2d, PLAIN], [WIDE_CONTINUATION, PLAIN], ['a', PLAIN], ['b', PLAIN]]), `${E}[0m${E}[3;1H中ab`],
      [frame([[0x4e2d, PLAIN], [WIDE_CONTINUATION, PLAIN], ['a', PLAIN], ['c', PLAIN]]), `${E}[0m${E}[3;4Hc`],
    ],
  },
  {
    name: 'attribute set changes',
    grid: [3, 1, 0],
    frames: [
      [
        frame([['a', style(255, 255, 0b1)], ['b', style(255, 255, 0b1000)], ['c', PLAIN]]),
        `${E}[0m${E}[1;1H${E}[1ma${E}[0m${E}[4mb${E}[0mc`,
      ],
    ],
  },
  {
    name: 'colours sent again after a reset',
    grid: [2, 1, 0],
    frames: [
      [
        frame([['x', style(196, 21, 0b1)], ['y', style(196, 21, 0)]]),
        `${E}[0m${E}[1;1H${E}[1m${E}[38;5;196m${E}[48;5;21mx${E}[0m${E}[38;5;196m${E}[48;5;21my`,
      ],
    ],
  },
  {
    name: 'two rows, then two scattered changes',
    grid: [3, 2, 0],
    frames: [
      [frame(plain('abcdef')), `${E}[0m${E}[1;1Habc${E}[2;1Hdef`],
      [frame(plain('AbcdeF')), `${E}[0m${E}[1;1HA${E}[2;3HF`],
    ],
  },
];

for (const { name, grid, frames, again } of examples) {
  const [w, h, offset] = grid;
  const r = new JsRenderer(w, h);
  r.setRowOffset(offset);
  for (const [cells, expected] of frames) check(name, r.renderDiff(cells), expected);
  if (again) check(`${name}, same array again`, r.renderDiff(frames.at(-1)[0]), `${E}[0m`);
}

// Edge cases that exercise the paths the worked examples leave out.
{
  const r = new JsRenderer(0, 5);
  check('empty grid', r.renderDiff(new Uint32Array(0)), `${E}[0m`);
}
{
  // Invalid code points are drawn as spaces but stored as given.
  const cells = frame([[0, PLAIN], [0xd800, PLAIN], [0x110001, PLAIN], [0xffffffff, PLAIN]]);
  const r = new JsRenderer(4, 1);
  check('invalid code points', r.renderDiff(cells), `${E}[0m${E}[1;1H    `);
  check('invalid code points stored as given', r.renderDiff(cells), `${E}[0m`);
}
{
  // Bits 24-31 make a cell count as changed without any SGR output.
  const r = new JsRenderer(2, 1);
  r.renderDiff(frame([['a', style(3, 4, 0b10)], ['b', style(3, 4, 0b10)]]));
  const marked = frame([['a', style(3, 4, 0b10)], ['b', (style(3, 4, 0b10) | 0x7f000000) >>> 0]]);
  check('high style bits', r.renderDiff(marked), `${E}[0m${E}[1;2H${E}[2m${E}[38;5;3m${E}[48;5;4mb`);
}
{
  // U+17D8 counts three columns, covered by two spaces; default colours
  // after indexed ones.
  const r = new JsRenderer(6, 1);
  const cells = frame([[0x17d8, style(7, 8, 0)], ['b', PLAIN], ['c', PLAIN], ['d', PLAIN], ['e', PLAIN], ['f', PLAIN]]);
  check(
    'three-column character',
    r.renderDiff(cells),
    `${E}[0m${E}[1;1H${E}[38;5;7m${E}[48;5;8m\u17d8  ${E}[1;2H${E}[39m${E}[49mbcdef`,
  );
  const r2 = new JsRenderer(6, 1);
  r2.renderDiff(frame(plain('xxxxxx')));
  const next = frame([[0x17d8, PLAIN], ['x', PLAIN], ['x', PLAIN], ['d', PLAIN], ['e', PLAIN], ['x', PLAIN]]);
  check('after three columns a cursor', r2.renderDiff(next), `${E}[0m${E}[1;1H\u17d8  ${E}[1;4Hde`);
}
{
  // Row offset 65535 puts grid row 0 on row number 0 (16-bit wrap); every
  // attribute bit maps to its SGR number; a longer array is fine.
  const r = new JsRenderer(1, 1);
  r.setRowOffset(65535);
  const cells = new Uint32Array([0x10000, style(254, 0, 0xff), 7, 7]);
  check(
    'offset wrap and all attributes',
    r.renderDiff(cells),
    `${E}[0m${E}[0;1H${E}[1m${E}[2m${E}[3m${E}[4m${E}[5m${E}[7m${E}[8m${E}[9m${E}[38;5;254m${E}[48;5;0m\u{10000}`,
  );
}
{
  // Only the continuation changed: the cell right of it gets a cursor sequence.
  const r = new JsRenderer(3, 1);
  r.renderDiff(frame(plain('abc')));
  const cells = frame([['a', PLAIN], [WIDE_CONTINUATION, PLAIN], ['d', PLAIN]]);
  check('lone continuation', r.renderDiff(cells), `${E}[0m${E}[1;3Hd`);
}
{
  // Controls, zero-width characters and characters wider than the room left
  // in the row are drawn as a space of one column, and stored as given.
  const cells = frame([
    [0x1b, PLAIN], ['[', PLAIN], [0x07, PLAIN], [0x7f, PLAIN], [0x9b, PLAIN], [0x301, PLAIN], [0xfe0f, PLAIN],
    ['a', PLAIN], [0x17d8, PLAIN], [WIDE_CONTINUATION, PLAIN],
    ...plain('abcdefghi'), [0x4e2d, PLAIN],
  ]);
  const r = new JsRenderer(10, 2);
  check('cells drawn as a space', r.renderDiff(cells), `${E}[0m${E}[1;1H [     a ${E}[2;1Habcdefghi `);
  check('cells drawn as a space stored as given', r.renderDiff(cells), `${E}[0m`);
}
{
  // resize discards the stored frame; setRowOffset keeps it.
  const r = new JsRenderer(2, 1);
  const cells = frame(plain('ab'));
  r.renderDiff(cells);
  r.setRowOffset(4);
  check('offset keeps stored frame', r.renderDiff(cells), `${E}[0m`);
  r.resize(2, 1);
  check('resize forces a redraw', r.renderDiff(cells), `${E}[0m${E}[5;1Hab`);
}
{
  // Output past the initial buffer: a wide grid of fully styled cells (four-byte
  // characters, all narrow: Egyptian hieroglyphs).
  const w = 1000;
  const cells = new Uint32Array(2 * w);
  for (let x = 0; x < w; x++) {
    cells[2 * x] = 0x13000 + x;
    cells[2 * x + 1] = style(x % 255, (x + 1) % 255, x % 2 ? 0xff : 0x01);
  }
  let expected = `${E}[0m${E}[1;1H`;
  for (let x = 0; x < w; x++) {
    expected += x % 2 ? `${E}[0m${E}[1m${E}[2m${E}[3m${E}[4m${E}[5m${E}[7m${E}[8m${E}[9m` : x === 0 ? `${E}[1m` : `${E}[0m${E}[1m`;
    expected += `${E}[38;5;${x % 255}m${E}[48;5;${(x + 1) % 255}m${String.fromCodePoint(0x13000 + x)}`;
  }
  check('growing output', new JsRenderer(w, 1).renderDiff(cells), expected);
}

// The telling width values, as the encoder counts them (zero raised to one).
const widths = [
  [0xa1, 1], [0xad, 1], [0x301, 1], [0x1100, 2], [0x3000, 2], [0x4e00, 2],
  [0xff01, 2], [0xff61, 1], [0xe000, 1], [0x2764, 1], [0x231a, 2], [0x1f600, 2],
  [0x1f1e6, 1], [0xfe0f, 1], [0x17d8, 3], [0x1f3fb, 2], [0xac00, 2], [0x2500, 1],
  [0x9fff, 2], [0x20000, 2], [0x3fffd, 2], [0x40000, 1], [0x10ffff, 1], [0x323b0, 2],
  [0x200b, 1], [0xe0100, 1], [0x1160, 1],
];
for (const [cp, w] of widths) assert.equal(columnCount(cp), w, `width of U+${cp.toString(16)}`);

console.log('selfcheck: all update strings and widths as expected');
