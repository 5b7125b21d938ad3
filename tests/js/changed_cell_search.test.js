'use strict';
// The search for changed cells (a vector search chosen for the target the
// module was built for) finds a change wherever it is: each single cell of a
// grid long enough to hold several steps of every search, and the first of
// two changes hides neither.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('./lib/native.js');

const DEFAULT_STYLE = 255 | (255 << 8);

test('a changed cell is found wherever it is, and the change after it too', () => {
  for (const [width, height] of [[1, 1], [7, 1], [16, 1], [37, 3]]) {
    const count = width * height;
    const cells = new Uint32Array(2 * count);
    for (let i = 0; i < count; i++) cells.set([0x2e, DEFAULT_STYLE], 2 * i);
    const renderer = new Renderer(width, height);
    renderer.renderDiff(cells);
    const at = (i) => `\x1b[${Math.floor(i / width) + 1};${(i % width) + 1}H`;
    for (let i = 0; i < count; i++) {
      cells[2 * i] = 0x41;
      assert.equal(renderer.renderDiff(cells), `\x1b[0m${at(i)}A`, `${width}x${height}, cell ${i}`);
      const later = count - 1;
      if (later > i + 1) {
        cells[2 * i + 1] = DEFAULT_STYLE | (1 << 24);  // bits that are never drawn still count
        cells[2 * later] = 0x42;
        assert.equal(renderer.renderDiff(cells), `\x1b[0m${at(i)}A${at(later)}B`, `${width}x${height}, cells ${i}, ${later}`);
        cells[2 * i + 1] = DEFAULT_STYLE;
        cells[2 * later] = 0x2e;
        renderer.renderDiff(cells);
      }
      cells[2 * i] = 0x2e;
      renderer.renderDiff(cells);
    }
  }
});
