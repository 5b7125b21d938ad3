'use strict';
// render and renderDiff take a CellBuffer itself: its cells, once its size
// is known to be the renderer's.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('./lib/native.js');
const { CellBuffer } = require('../../lib/cells/index.js');

function buffer(width, height, text) {
  const made = new CellBuffer(width, height);
  made.put(0, 0, text);
  return made;
}

test('a CellBuffer, or any object with cells and its size, draws as its cells do', () => {
  const cells = buffer(6, 2, 'héllo 中');
  const sized = { cells: cells.cells, width: 6, height: 2 };
  for (const frame of [cells, sized]) {
    const withCells = new Renderer(6, 2);
    const withFrame = new Renderer(6, 2);
    assert.equal(withFrame.renderDiff(frame), withCells.renderDiff(cells.cells));
    cells.put(0, 1, 'next');
    assert.equal(withFrame.renderDiff(frame), withCells.renderDiff(cells.cells));
  }
});

test('a frame of another size is a RangeError naming both sizes, and nothing is drawn or remembered', () => {
  const cases = [
    ['too narrow', buffer(5, 2, 'x'), 'The cell buffer is 5 x 2 cells but the Renderer is 6 x 2'],
    ['too short', buffer(6, 1, 'x'), 'The cell buffer is 6 x 1 cells but the Renderer is 6 x 2'],
    // Enough cells, but rows of 3 would be drawn as rows of 6.
    ['same cell count', buffer(3, 4, 'x'), 'The cell buffer is 3 x 4 cells but the Renderer is 6 x 2'],
    ['a size that is no number', { cells: new Uint32Array(24), width: '6', height: 2 }, 'The cell buffer is String x 2 cells but the Renderer is 6 x 2'],
    ['no size at all', { cells: new Uint32Array(24) }, 'The cell buffer is Undefined x Undefined cells but the Renderer is 6 x 2'],
  ];
  const good = buffer(6, 2, 'ok');
  for (const [what, frame, message] of cases) {
    for (const method of ['render', 'renderDiff']) {
      const renderer = new Renderer(6, 2);
      renderer.renderDiff(good);
      assert.throws(() => renderer[method](frame), (error) => {
        assert.equal(error.constructor, RangeError, what);
        assert.equal(error.message, message, what);
        assert.equal(error.code, 'InvalidArg', what);
        return true;
      });
      assert.equal(renderer.renderDiff(good), '\x1b[0m', `${what}: ${method} changed what is remembered`);
    }
  }
});

test('what the object itself throws while it is read is what the caller gets', () => {
  const thrown = new Error('from the getter');
  const renderer = new Renderer(1, 1);
  const frame = { width: 1, height: 1, get cells() { throw thrown; } };
  assert.throws(() => renderer.renderDiff(frame), (error) => error === thrown);
  assert.throws(() => renderer.renderDiff({ cells: 1, width: 1, height: 1 }), { message: 'Failed to create reference from TypedArray' });
});
