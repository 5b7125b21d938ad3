'use strict';
// A fixed set of frames, the same on every machine and every Node: a
// generator seeded by number (no Math.random), frames of both layouts with
// wide characters, U+17D8, controls, colours, links and clusters, changed a
// little or a lot from one to the next, and rows moved up and down. Each
// renderer configuration draws them all and the updates are digested, so
// that two builds compare by one string each. No dependency: it runs under
// Windows' Node from the installed package's folder as it is.
const crypto = require('node:crypto');

function randomSource(seed) {
  let state = seed >>> 0 || 1;
  const next = () => {
    // xorshift32
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 0x100000000;
  };
  return { next, int: (low, high) => low + Math.floor(next() * (high - low + 1)) };
}

const CHARACTERS = [
  ...'abcdefghijklmnopqrstuvwxyz0123456789 .,;:-_=+'.split('').map((c) => c.codePointAt(0)),
  0x00e9, 0x00a1, 0x0301, 0x00ad, 0x4e2d, 0x6771, 0xff01, 0x3000, 0x1f600, 0x2764, 0x17d8, 0x1b, 0x07, 0x9b,
  0, 0xd800, 0x110001, 0xe000,
];
const WIDE = new Set([0x4e2d, 0x6771, 0xff01, 0x3000, 0x1f600]);
const WIDE_CONTINUATION = 0x110000;

// One row's cells, wide characters followed by their right halves.
function fillRow(rng, cells, words, width, y, styleOf) {
  for (let x = 0; x < width; x++) {
    let cp = CHARACTERS[rng.int(0, CHARACTERS.length - 1)];
    if (WIDE.has(cp) && x + 1 >= width) cp = 0x78;
    const at = (y * width + x) * words;
    cells[at] = cp;
    styleOf(cells, at);
    if (WIDE.has(cp)) {
      x++;
      cells[at + words] = WIDE_CONTINUATION;
      styleOf(cells, at + words);
    }
  }
}

function basicStyle(rng) {
  return (cells, at) => {
    const fg = rng.next() < 0.5 ? 255 : rng.int(0, 254);
    const bg = rng.next() < 0.7 ? 255 : rng.int(0, 254);
    const attributes = rng.next() < 0.7 ? 0 : rng.int(0, 255);
    cells[at + 1] = fg | (bg << 8) | (attributes << 16);
  };
}

function rgbStyle(rng, links, clusters) {
  const colour = () => {
    const roll = rng.next();
    if (roll < 0.4) return 0;
    if (roll < 0.6) return 0x01000000 | rng.int(0, 255);
    return 0x02000000 | rng.int(0, 0xffffff);
  };
  return (cells, at) => {
    const attributes = rng.next() < 0.7 ? 0 : rng.int(0, 255);
    const underline = rng.int(0, 7);
    const link = rng.next() < 0.15 ? links[rng.int(0, links.length - 1)] : 0;
    cells[at + 1] = link | (attributes << 16) | (underline << 24);
    cells[at + 2] = colour();
    cells[at + 3] = colour();
    if (clusters.length > 0 && cells[at] !== WIDE_CONTINUATION && rng.next() < 0.05) cells[at] = clusters[rng.int(0, clusters.length - 1)];
  };
}

// The frames a renderer of `options` draws, its texts registered with it.
function framesFor(renderer, options, seed, { width, height, count }) {
  const rgb = options.layout === 'rgb';
  const words = rgb ? 4 : 2;
  const rng = randomSource(seed);
  const links = rgb ? ['https://example.com/a', 'https://example.com/b?x=1'].map((uri) => renderer.hyperlink(uri)) : [];
  // Clusters of one column only: a wide one would need its right half.
  const clusters = rgb ? ['e\u0301', 'a\u0308\u0323'].map((text) => renderer.grapheme(text)) : [];
  const styleOf = rgb ? rgbStyle(rng, links, clusters) : basicStyle(rng);
  const frames = [];
  let cells = new Uint32Array(width * height * words);
  for (let y = 0; y < height; y++) fillRow(rng, cells, words, width, y, styleOf);
  frames.push(cells);
  for (let n = 1; n < count; n++) {
    cells = cells.slice();
    const roll = rng.next();
    if (roll < 0.4) {
      for (let k = rng.int(1, 4); k > 0; k--) fillRow(rng, cells, words, width, rng.int(0, height - 1), styleOf);
    } else if (roll < 0.8) {
      // Rows moved up or down by a few, new rows where they uncover.
      const shift = rng.int(1, Math.max(1, Math.floor(height / 2))) * (rng.next() < 0.6 ? 1 : -1);
      const rowWords = width * words;
      const moved = new Uint32Array(cells.length);
      for (let y = 0; y < height; y++) {
        const from = y + shift;
        if (from >= 0 && from < height) moved.set(cells.subarray(from * rowWords, (from + 1) * rowWords), y * rowWords);
        else fillRow(rng, moved, words, width, y, styleOf);
      }
      cells = moved;
    } else {
      for (let y = 0; y < height; y++) fillRow(rng, cells, words, width, y, styleOf);
    }
    frames.push(cells);
  }
  return frames;
}

// Every configuration compared: each encoder, both layouts, the colour
// depths, with and without windowsConsole (named, so that a default the
// platform sets does not change what is compared), and two that leave it
// to the platform. A base configuration's frames are the same whichever
// way the option goes.
const BASES = [
  {},
  { synchronized: true },
  { colors: '16' },
  { compact: true },
  { compact: true, fullWidth: true },
  { layout: 'rgb' },
  { layout: 'rgb', colors: '256' },
  { layout: 'rgb', compact: true, fullWidth: true, synchronized: true },
];
const CONFIGS = [false, true].flatMap((windowsConsole) => BASES.map((base) => ({ windowsConsole, ...base })));
const AS_GIVEN = [BASES[0], BASES[4]];

const GRID = { width: 37, height: 11, count: 40 };

const keyOf = (options) => JSON.stringify(options);

const asGivenKey = (options) => `as given: ${keyOf(options)}`;
const explicitKey = (options, windowsConsole) => keyOf({ windowsConsole, ...options });

function digestOf(Renderer, options, index) {
  const renderer = new Renderer(GRID.width, GRID.height, options);
  renderer.setRowOffset(index % 3);
  const hash = crypto.createHash('sha256');
  for (const cells of framesFor(renderer, options, 1000 + index, GRID)) {
    hash.update(renderer.renderDiff(cells), 'utf8');
    hash.update('\0');
  }
  return hash.digest('hex');
}

// The digest of every update each configuration makes, by renderDiff.
function diffDigests(Renderer) {
  const digests = {};
  for (const [index, base] of BASES.entries()) {
    for (const windowsConsole of [false, true]) {
      digests[explicitKey(base, windowsConsole)] = digestOf(Renderer, { windowsConsole, ...base }, index);
    }
    if (AS_GIVEN.includes(base)) digests[asGivenKey(base)] = digestOf(Renderer, base, index);
  }
  return digests;
}

// render() of the first configurations' frames, with writeRaw between them:
// what goes to standard output.
function renderAll(Renderer) {
  for (const [index, options] of CONFIGS.slice(0, 4).entries()) {
    const renderer = new Renderer(GRID.width, GRID.height, options);
    for (const cells of framesFor(renderer, options, 2000 + index, GRID)) renderer.render(cells);
    renderer.writeRaw(`\n[end of ${keyOf(options)}]\n`);
  }
}

module.exports = { AS_GIVEN, CONFIGS, asGivenKey, diffDigests, explicitKey, renderAll };
