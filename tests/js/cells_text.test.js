'use strict';
// buffer.text(): a region's text as a user would paste it from the
// terminal, over a table of grids in both layouts.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('celldelta');
const { CellBuffer } = require('celldelta/cells');

// A grid from its rows (put at column 0) and the rows marked wrapped.
function grid(layout, width, rows, wrapped = []) {
  const options = layout === 'rgb' ? { layout, renderer: new Renderer(width, rows.length, { layout }) } : undefined;
  const buffer = new CellBuffer(width, rows.length, options);
  rows.forEach((text, y) => buffer.put(0, y, text));
  for (const y of wrapped) buffer.setWrapped(y);
  return buffer;
}

// [case, layouts, width, rows, wrapped rows, region, text]
const CASES = [
  ['trailing blanks dropped, blank rows kept', ['basic', 'rgb'], 8, ['ab  ', '', '  c', ''], [], undefined, 'ab\n\n  c\n'],
  ['a wide character once', ['basic', 'rgb'], 6, ['中文x'], [], undefined, '中文x'],
  ['a region starting on the second half of a wide character', ['basic', 'rgb'], 6, ['a中b'], [], { x: 2, width: 2 }, '中b'],
  ['a region ending on its first half', ['basic', 'rgb'], 6, ['a中b'], [], { x: 0, width: 2 }, 'a中'],
  ['a cluster whole', ['rgb'], 8, ['x\u0301 🇫🇷 👩‍💻'], [], undefined, 'x\u0301 🇫🇷 👩‍💻'],
  ['a wrapped row joined, its spaces kept', ['basic', 'rgb'], 6, ['hello ', 'world', 'next'], [0], undefined, 'hello world\nnext'],
  ['three rows of one line', ['basic'], 3, ['abc', 'def', 'g'], [0, 1], undefined, 'abcdefg'],
  ['a wrapped last row of the region ends the line', ['basic'], 3, ['abc', 'def'], [0], { height: 1 }, 'abc'],
  ['a region short of the right edge does not join', ['basic'], 4, ['abcd', 'efgh'], [0], { width: 2 }, 'ab\nef'],
  ['a region in the middle', ['basic', 'rgb'], 8, ['01234567', 'abcdefgh', 'ABCDEFGH'], [], { x: 2, y: 1, width: 3, height: 2 }, 'cde\nCDE'],
  ['a region past the edges is cut to them', ['basic'], 4, ['abcd', 'efgh'], [], { x: -2, y: 1, width: 10, height: 10 }, 'efgh'],
  ['an empty region', ['basic'], 4, ['abcd'], [], { x: 1, width: 0 }, ''],
];

test('the text of a region, as pasted', () => {
  for (const [name, layouts, width, rows, wrapped, region, expected] of CASES) {
    for (const layout of layouts) {
      assert.equal(grid(layout, width, rows, wrapped).text(region), expected, `${name} (${layout})`);
    }
  }
});

test('wrap marks: cleared by clear(), kept by a resize of the same width, and checked', () => {
  const buffer = grid('basic', 3, ['abc', 'def', 'ghi'], [0, 1]);
  buffer.resize(3, 2);
  assert.deepEqual([buffer.isWrapped(0), buffer.isWrapped(1), buffer.isWrapped(2)], [true, true, false]);
  buffer.resize(4, 2);
  assert.equal(buffer.isWrapped(0), false, 'a new width unwraps');
  buffer.setWrapped(0);
  buffer.clear();
  assert.equal(buffer.isWrapped(0), false);
  assert.throws(() => buffer.text({ x: 0, w: 2 }), { name: 'TypeError', code: 'InvalidArg', message: 'text has no option "w"' });
  assert.throws(() => buffer.text({ width: -1 }), RangeError);
  assert.throws(() => buffer.setWrapped(0, 1), TypeError);
});
