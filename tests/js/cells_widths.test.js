'use strict';
// celldelta/cells and the native encoder classify every code point alike.
// The encoder is asked through its output: each code point is drawn in a
// cell of its own with a marker after it, and the update string tells whether
// the character went out as itself or as a space, and how many columns the
// encoder moved past it (a cursor sequence before the marker means the
// encoder's count differs from the gap left for it; a character it counts
// three columns is followed by spaces over the other two).
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('./lib/native.js');
const { charWidth, WIDE_CONTINUATION } = require('../../lib/cells/index.js');

const PLAIN = 0xffff;
const MARK = 0x78; // 'x'
const FRESH = 0xffffffff; // equal to the stored frame of a new renderer: never drawn
const ESC = 0x1b;

// Draws every code point followed by `continuations` continuation cells, the
// marker and a fresh cell (so that the next code point needs a cursor
// sequence of its own). Returns, per code point, the text drawn for it and
// whether the marker needed a cursor sequence.
function drawAll(codePoints, continuations) {
  const group = continuations + 3;
  const perRow = Math.floor(65535 / group);
  const results = [];
  for (let start = 0; start < codePoints.length; start += perRow * 16) {
    const batch = codePoints.slice(start, start + perRow * 16);
    const rows = Math.ceil(batch.length / perRow);
    const width = perRow * group;
    const cells = new Uint32Array(2 * width * rows).fill(FRESH);
    batch.forEach((cp, k) => {
      let i = 2 * (Math.floor(k / perRow) * width + (k % perRow) * group);
      cells.set([cp, PLAIN], i);
      for (let c = 0; c < continuations; c++) cells.set([WIDE_CONTINUATION, PLAIN], (i += 2));
      cells.set([MARK, PLAIN], i + 2);
    });
    for (const result of parseUpdate(new Renderer(width, rows).renderDiff(cells), batch.length)) results.push(result);
  }
  return results;
}

function skipCursor(update, p) {
  assert.equal(update.charCodeAt(p), ESC, `a cursor sequence at ${p}`);
  const end = update.indexOf('H', p);
  assert.match(update.slice(p, end + 1), /^\x1b\[\d+;\d+H$/);
  return end + 1;
}

function parseUpdate(update, count) {
  assert.ok(update.startsWith('\x1b[0m'));
  const results = [];
  let p = 4;
  for (let k = 0; k < count; k++) {
    p = skipCursor(update, p);
    const drawn = String.fromCodePoint(update.codePointAt(p));
    p += drawn.length;
    let covered = 0;
    while (update.charCodeAt(p) === 0x20) {
      covered++;
      p++;
    }
    const moved = update.charCodeAt(p) === ESC;
    if (moved) p = skipCursor(update, p);
    assert.equal(update.charCodeAt(p), MARK, `the marker after code point ${k}`);
    p += 1;
    results.push({ drawn, moved, covered });
  }
  assert.equal(p, update.length);
  return results;
}

// What the renderer should do with a code point by the JavaScript table.
function expected(cp) {
  const scalar = cp !== 0 && (cp < 0xd800 || cp > 0xdfff);
  const control = cp < 0x20 || (cp >= 0x7f && cp < 0xa0);
  const width = charWidth(cp);
  const itself = scalar && !control && width !== 0;
  return { drawn: itself ? String.fromCodePoint(cp) : ' ', columns: itself ? width : 1 };
}

const hex = (cp) => `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`;

test('charWidth and the renderer agree on every code point from 0 to 0x10FFFF', () => {
  const all = Array.from({ length: 0x110000 }, (_, cp) => cp);
  const mismatches = [];
  const columns = new Map();
  // One column left for it: the marker follows without a cursor sequence.
  drawAll(all, 0).forEach(({ drawn, moved, covered }, cp) => {
    const want = expected(cp);
    if (drawn !== want.drawn) mismatches.push(`${hex(cp)} drawn as ${JSON.stringify(drawn)}, charWidth says ${JSON.stringify(want.drawn)}`);
    if (covered > 0) columns.set(cp, 1 + covered);
    else if (moved) columns.set(cp, null);
    else if (want.columns !== 1) mismatches.push(`${hex(cp)} counted 1 column, charWidth says ${want.columns}`);
  });
  // The rest, with two and then three columns left for them.
  for (const gap of [2, 3]) {
    const open = [...columns.keys()].filter((cp) => columns.get(cp) === null);
    drawAll(open, gap - 1).forEach(({ moved }, k) => {
      if (!moved) columns.set(open[k], gap);
    });
  }
  for (const [cp, counted] of columns) {
    if (counted !== expected(cp).columns) mismatches.push(`${hex(cp)} counted ${counted ?? 'over 3'} columns, charWidth says ${expected(cp).columns}`);
  }
  assert.deepEqual(mismatches.slice(0, 20), []);
  assert.ok(columns.size > 100_000, `only ${columns.size} code points counted wide`);
});
