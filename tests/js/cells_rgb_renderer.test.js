'use strict';
// celldelta/cells in the rgb layout with the renderer that draws it: link
// ids and cluster words from the renderer's tables, and frames made with put
// from style objects shown by the terminal emulator as the buffer holds them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('./lib/native.js');
const { emulator, write } = require('./lib/screen.js');
const { rgbScreenMismatches } = require('./lib/rgb_screen.js');
const { CellBuffer, WIDE_CONTINUATION, charWidth, textWidth } = require('../../lib/cells/index.js');

const CLUSTER_BIT = 0x80000000;

// What rgbScreenMismatches needs to know of the buffer's texts, read back
// through its accessors: each link id's URI, each cluster word's columns.
function textsOf(buffer) {
  const uriOf = new Map();
  const clusterOf = new Map();
  for (let y = 0; y < buffer.height; y++) {
    for (let x = 0; x < buffer.width; x++) {
      const link = buffer.linkAt(x, y);
      if (link !== undefined) uriOf.set(buffer.styleAt(x, y) & 0xffff, link);
      const cp = buffer.cells[4 * (y * buffer.width + x)];
      if (cp >= CLUSTER_BIT) {
        let columns = 1;
        while (x + columns < buffer.width && buffer.cells[4 * (y * buffer.width + x + columns)] === WIDE_CONTINUATION) columns += 1;
        clusterOf.set(cp, { columns });
      }
    }
  }
  return { uriOf, clusterOf };
}

async function shownMismatches(term, renderer, buffer) {
  await write(term, renderer.renderDiff(buffer.cells));
  return rgbScreenMismatches(term, { cells: buffer.cells, width: buffer.width, height: buffer.height, depth: 'truecolor', texts: textsOf(buffer) });
}

test('clusters and links take their numbers from the buffer\'s renderer', () => {
  const renderer = new Renderer(12, 2, { layout: 'rgb' });
  const buffer = new CellBuffer(12, 2, { layout: 'rgb', renderer });
  assert.equal(buffer.put(0, 0, '\u{1f469}\u200d\u{1f4bb}\u{1f1ef}\u{1f1f5}x\u2764\ufe0f'), 7);
  const words = [0, 2, 5].map((x) => buffer.cells[4 * x]);
  assert.deepEqual(words, ['\u{1f469}\u200d\u{1f4bb}', '\u{1f1ef}\u{1f1f5}', '\u2764\ufe0f'].map((text) => renderer.grapheme(text)));
  assert.deepEqual([0, 1, 2, 3, 4, 5, 6].map((x) => buffer.charAt(x, 0)), ['\u{1f469}\u200d\u{1f4bb}', '', '\u{1f1ef}\u{1f1f5}', '', 'x', '\u2764\ufe0f', '']);
  // A cluster the renderer refuses (over its length bound) draws as its first character.
  const long = `q${'\u0301'.repeat(80)}`;
  assert.throws(() => renderer.grapheme(long), RangeError);
  buffer.put(0, 1, `${long}b`);
  assert.deepEqual([buffer.charAt(0, 1), buffer.charAt(1, 1)], ['q', 'b']);

  const link = { fg: '#336699', link: 'https://example.com/a?b=c' };
  buffer.put(8, 1, 'go', link);
  const id = renderer.hyperlink('https://example.com/a?b=c');
  assert.equal(buffer.styleAt(8, 1) & 0xffff, id);
  assert.equal(buffer.style(link).style & 0xffff, id);
  assert.equal(buffer.hyperlink('https://example.com/a?b=c'), id);
  assert.deepEqual([buffer.linkAt(8, 1), buffer.linkAt(9, 1), buffer.linkAt(10, 1)], ['https://example.com/a?b=c', 'https://example.com/a?b=c', undefined]);
  // What the renderer refuses as a URI is refused where the style is made.
  assert.throws(() => buffer.put(0, 1, 'x', { link: 'https://example.com/a b' }), RangeError);
  assert.throws(() => buffer.hyperlink(''), RangeError);
  assert.throws(() => new CellBuffer(2, 2, { renderer }), { name: 'TypeError', message: /rgb layout/ });
  assert.throws(() => new CellBuffer(2, 2, { layout: 'rgb', renderer: new Renderer(2, 2) }), { name: 'TypeError', message: /basic layout/ });
});

test('a frame put from style objects shows on the terminal exactly as the buffer holds it', async () => {
  const width = 30;
  const height = 6;
  const renderer = new Renderer(width, height, { layout: 'rgb' });
  const buffer = new CellBuffer(width, height, { layout: 'rgb', renderer });
  const term = emulator({ cols: width, rows: height });
  const styles = [
    { fg: '#e06c75', bg: '#282c34', bold: true },
    { fg: 'brightCyan', underline: 'curly', link: 'https://example.com/docs' },
    { fg: 208, bg: 'default', italic: true, faint: true },
    { bg: '#0f0', inverse: true, underline: 'double', crossedOut: true },
    { fg: 'default', blink: true, hidden: false, underline: 'dotted', link: 'file:///tmp/a%20b' },
    { fg: '#abc', underline: 'dashed' },
  ];
  const texts = ['Grüße 東京', '\u{1f469}\u200d\u{1f4bb} done', '한국어 \u{1f1ef}\u{1f1f5}!', 'e\u0301 q\u0301 中\u0301', '1\ufe0f\u20e3 \u2764\ufe0f x', 'plain ascii text'];
  for (let y = 0; y < height; y++) {
    let x = y - 2;
    for (let k = 0; k < 3; k++) x = buffer.put(x, y, texts[(y + k) % texts.length], styles[(y + 2 * k) % styles.length]);
  }
  assert.deepEqual((await shownMismatches(term, renderer, buffer)).slice(0, 5), []);
  // Changed cells only, over what is on screen.
  buffer.fill(3, 1, 5, 3, '字', styles[3]);
  buffer.put(10, 4, 'updated \u{1f1e9}\u{1f1ea}', styles[1]);
  assert.deepEqual((await shownMismatches(term, renderer, buffer)).slice(0, 5), []);
  term.dispose();
});

test('clearTexts empties the renderer\'s tables and keeps the frame as it was drawn', async () => {
  const renderer = new Renderer(16, 2, { layout: 'rgb' });
  const buffer = new CellBuffer(16, 2, { layout: 'rgb', renderer });
  const term = emulator({ cols: 16, rows: 2 });
  const linked = { fg: '#ff0000', link: 'https://example.com/one' };
  buffer.put(0, 0, '\u{1f1ef}\u{1f1f5} one', linked);
  buffer.put(0, 1, '\u2764\ufe0f two', { link: 'https://example.com/two' });
  const before = [0, 1].map((y) => Array.from({ length: 16 }, (_, x) => [buffer.charAt(x, y), buffer.linkAt(x, y), buffer.fgAt(x, y)]));
  await shownMismatches(term, renderer, buffer);
  buffer.clearTexts();
  // Other texts first in the emptied tables: the buffer's own get new numbers.
  renderer.hyperlink('https://example.com/other');
  renderer.grapheme('\u{1f469}\u200d\u{1f4bb}');
  buffer.clearTexts();
  const after = [0, 1].map((y) => Array.from({ length: 16 }, (_, x) => [buffer.charAt(x, y), buffer.linkAt(x, y), buffer.fgAt(x, y)]));
  assert.deepEqual(after, before);
  assert.equal(buffer.cells[0], renderer.grapheme('\u{1f1ef}\u{1f1f5}'));
  assert.equal(buffer.styleAt(0, 0) & 0xffff, renderer.hyperlink('https://example.com/one'));
  // The style object is made again with the new id.
  buffer.put(6, 0, '!', linked);
  assert.equal(buffer.linkAt(6, 0), 'https://example.com/one');
  assert.deepEqual((await shownMismatches(term, renderer, buffer)).slice(0, 5), []);
  assert.throws(() => new CellBuffer(1, 1, { layout: 'rgb' }).clearTexts(), TypeError);
  term.dispose();
});

// What the rgb layout draws for text, the slow way: every grapheme that
// Intl.Segmenter finds in the NFC text, whole when it is several code points
// whose first takes columns, else its first code point that is not
// zero-width (controls as spaces, lone surrogates as U+FFFD).
function definedTexts(text) {
  const texts = [];
  for (const { segment } of new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text.normalize('NFC'))) {
    const cps = [...segment].map((ch) => ch.codePointAt(0));
    const lone = (c) => c >= 0xd800 && c <= 0xdfff;
    const control = (c) => c < 0x20 || (c >= 0x7f && c < 0xa0);
    if (cps.length > 1 && !lone(cps[0]) && !control(cps[0]) && charWidth(cps[0]) > 0 && Buffer.byteLength(segment) <= 128) {
      texts.push(segment);
      continue;
    }
    const cp = cps.find((c) => lone(c) || charWidth(c) !== 0);
    if (cp === undefined) continue;
    texts.push(lone(cp) ? '\ufffd' : control(cp) ? ' ' : String.fromCodePoint(cp));
  }
  return texts;
}

test('put in the rgb layout agrees with segmenting the NFC text, on long random mixes of hard cases', () => {
  const pool = [
    'a', 'e', ' ', '\u00e9', '\u0301', '\u0323', '\u0308', '\u200d', '\u200c', '\ufe0f', '\u20e3', '1', '\u{1f3fb}',
    '\u{1f468}', '\u{1f469}', '\u2764', '\u{1f1e9}', '\u{1f1ea}', '\u1100', '\u1161', '\u11a8', '\u0600', '\u0915',
    '\u094d', '\u0937', '\u093f', '\r', '\n', '\x1b', '\u200b', '\u4e2d', '\ud83d', '\u{1f525}',
  ];
  const renderer = new Renderer(1, 1, { layout: 'rgb' });
  let seed = 7;
  const random = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  for (let round = 0; round < 200; round++) {
    let text = '';
    for (let k = 20 + random(300); k >= 0; k--) text += pool[random(pool.length)];
    const width = textWidth(text, { layout: 'rgb' });
    const buffer = new CellBuffer(Math.max(width, 1), 1, { layout: 'rgb', renderer });
    assert.equal(buffer.put(0, 0, text), width);
    const shown = [];
    for (let x = 0; x < width; x++) if (buffer.charAt(x, 0) !== '') shown.push(buffer.charAt(x, 0));
    assert.deepEqual(shown, definedTexts(text), JSON.stringify(text));
  }
});
