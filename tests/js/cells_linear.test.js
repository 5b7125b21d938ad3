'use strict';
// celldelta/cells on long text that the width table cannot split: the work
// done by Intl.Segmenter and String.prototype.normalize, which both cost the
// square of their input on long strings (each segment read costs as much as
// the string it comes from; NFC reorders a run of marks one by one), stays
// proportional to the text, and put does none for text past the row's end.
//
// Work is counted, not timed: the two built-ins are wrapped to add, per
// segment read, the length of the string segmented, and per normalize call
// the square of its length. Quadratic behaviour at these sizes is thousands
// of times over the bounds.
const test = require('node:test');
const assert = require('node:assert/strict');
const { CellBuffer, textWidth } = require('../../lib/cells/index.js');

let work = 0;

function counted(run) {
  const segment = Intl.Segmenter.prototype.segment;
  const normalize = String.prototype.normalize;
  Intl.Segmenter.prototype.segment = function countedSegment(text) {
    const segments = segment.call(this, text);
    return {
      [Symbol.iterator]() {
        const it = segments[Symbol.iterator]();
        return {
          next() {
            work += text.length;
            return it.next();
          },
          [Symbol.iterator]() {
            return this;
          },
        };
      },
    };
  };
  String.prototype.normalize = function countedNormalize(form) {
    work += this.length * this.length;
    return normalize.call(this, form);
  };
  work = 0;
  try {
    run();
  } finally {
    Intl.Segmenter.prototype.segment = segment;
    String.prototype.normalize = normalize;
  }
  return work;
}

const repeat = (units, n) => units.repeat(Math.ceil(n / units.length)).slice(0, n);

// Long runs of what only the segmenter or NFC can split, n units each.
const runs = {
  'regional indicators': (n) => repeat('\u{1f1ef}\u{1f1f5}', n),
  'marks that reorder and compose, on a base': (n) => `a${repeat('\u0301\u0308\u0323\u0327', n - 1)}`,
  'marks with no base': (n) => repeat('\u0301\u093f\u0e31\u0323', n),
  'mixed marks, joiners, jamo and prepended marks': (n) => repeat('\u0301\u093f\u200d\u0e31\u1160\u0600', n),
  'a chain of ZWJ emoji': (n) => repeat('\u{1f469}\u200d', n),
  'flags and letters': (n) => repeat('\u{1f1ef}x\u{1f1f5}\u0301', n),
};

test('textWidth and put do work proportional to the text on long runs', () => {
  const n = 80000;
  for (const [name, make] of Object.entries(runs)) {
    const text = make(n);
    let width;
    assert.ok(counted(() => (width = textWidth(text))) <= 400 * n, `textWidth, ${name}: ${work} for ${n} units`);
    const buffer = new CellBuffer(Math.min(width, 65535), 1);
    assert.ok(counted(() => buffer.put(0, 0, text)) <= 400 * n, `put, ${name}: ${work} for ${n} units`);
  }
});

test('put reads no further than the row\'s end, on the grid or off it', () => {
  for (const [name, make] of Object.entries(runs)) {
    const short = make(2000);
    // (A text that is one long grapheme is read to its end wherever it is.)
    if (textWidth(short) < 20) continue;
    const long = make(1_000_000);
    for (const y of [0, 5, -1]) {
      const buffer = new CellBuffer(20, 2);
      const few = counted(() => buffer.put(0, y, short));
      const end = buffer.put(0, y, long);
      assert.equal(counted(() => buffer.put(0, y, long)), few, `${name}, row ${y}`);
      assert.equal(end, 20, `${name}, row ${y}`);
    }
  }
});

test('the text read in pieces draws as the whole text segmented at once', () => {
  // Graphemes that straddle where the pieces are cut: flag pairs whose
  // count decides the pairing, and a grapheme longer than any piece.
  const longCluster = `\u{1f468}${'\u200d\u{1f469}'.repeat(200)}`;
  const cases = [
    ['x'.repeat(1) + '\u{1f1ef}'.repeat(301), 1 + 151],
    ['\u{1f1ef}'.repeat(300), 150],
    [`${'\u0301'.repeat(500)}b`, 1],
    [`a${'\u0301'.repeat(500)}b`, 2],
    [`${longCluster}|`, 3],
    [`${'\u0600'.repeat(300)}1|`, 2],
  ];
  for (const [text, width] of cases) {
    assert.equal(textWidth(text), width, JSON.stringify(text.slice(0, 12)));
    const buffer = new CellBuffer(width, 1);
    assert.equal(buffer.put(0, 0, text), width);
    assert.equal(buffer.charAt(width - 1, 0), text.endsWith('|') ? '|' : text.endsWith('b') ? 'b' : '\u{1f1ef}');
  }
});
