'use strict';
// Seeded random frames in the rgb layout ([codePoint, style, fg, bg] per
// cell) for a renderer that knows some links and clusters, and what a
// terminal should show for each cell at each colour depth.
const { WIDE_CONTINUATION, randomSource } = require('./frames.js');

const KIND_PALETTE = 0x01000000;
const KIND_RGB = 0x02000000;
const UNDERLINE = 1 << 19;
const CLUSTER_BIT = 0x80000000;

const URIS = ['https://example.com/', 'https://example.com/a?b=c;d', 'file:///tmp/x%20y', 'mailto:someone@example.org'];
// Clusters and the columns a terminal gives them.
const CLUSTERS = [
  ['\u{1F469}\u200D\u{1F4BB}', 2],
  ['\u{1F1EF}\u{1F1F5}', 2],
  ['1\uFE0F\u20E3', 2],
  ['\u2764\uFE0F', 2],
  ['e\u0301', 1],
  ['\u4E2D\u0301', 2],
];

// The xterm default colours of the 16 system colours, the cube and the greys.
const SYSTEM = [
  [0, 0, 0], [205, 0, 0], [0, 205, 0], [205, 205, 0], [0, 0, 238], [205, 0, 205], [0, 205, 205], [229, 229, 229],
  [127, 127, 127], [255, 0, 0], [0, 255, 0], [255, 255, 0], [92, 92, 255], [255, 0, 255], [0, 255, 255], [255, 255, 255],
];
const LEVELS = [0, 95, 135, 175, 215, 255];

function paletteRgb(n) {
  if (n < 16) return SYSTEM[n];
  if (n < 232) return [LEVELS[Math.floor((n - 16) / 36)], LEVELS[Math.floor((n - 16) / 6) % 6], LEVELS[(n - 16) % 6]];
  const v = 8 + 10 * (n - 232);
  return [v, v, v];
}

const channels = (rgb) => [(rgb >>> 16) & 0xff, (rgb >>> 8) & 0xff, rgb & 0xff];
const distance = (a, b) => a.reduce((sum, v, k) => sum + (v - b[k]) ** 2, 0);

// The lowest-numbered entry of [first, last] nearest to rgb.
function nearestOf(rgb, first, last, valueOf) {
  let best = first;
  for (let n = first + 1; n <= last; n++) if (distance(rgb, valueOf(n)) < distance(rgb, valueOf(best))) best = n;
  return best;
}

// By search over the entries, not by the encoder's per-channel rounding.
function nearest256(rgb) {
  const cube = nearestOf(rgb, 16, 231, paletteRgb);
  const grey = nearestOf(rgb, 232, 255, paletteRgb);
  return distance(rgb, paletteRgb(grey)) < distance(rgb, paletteRgb(cube)) ? grey : cube;
}

const nearest16 = (rgb) => nearestOf(rgb, 0, 15, (n) => SYSTEM[n]);

// What the emulator should hold for a colour word at a depth: its colour
// mode as xterm names it and the value.
function intendedColour(word, depth) {
  const isRgb = word >>> 24 === 2;
  const isPalette = (word & 0xffffff00) >>> 0 === KIND_PALETTE;
  if (depth === 'none' || (!isRgb && !isPalette)) return 'default';
  if (isPalette) {
    const n = word & 0xff;
    if (depth !== '16') return `p256 ${n}`;
    return `p16 ${n < 16 ? n : nearest16(paletteRgb(n))}`;
  }
  const rgb = word & 0xffffff;
  if (depth === 'truecolor') return `rgb ${rgb}`;
  if (depth === '256') return `p256 ${nearest256(channels(rgb))}`;
  return `p16 ${nearest16(channels(rgb))}`;
}

function randomColour(rng) {
  const roll = rng.next();
  if (roll < 0.25) return 0;
  if (roll < 0.5) return (KIND_PALETTE | rng.int(0, 255)) >>> 0;
  if (roll < 0.9) return (KIND_RGB | rng.int(0, 0xffffff)) >>> 0;
  // Words of no kind, drawn as the default.
  return rng.pick([0x03000001, 0xff000000, KIND_PALETTE | 0x100, KIND_PALETTE | 0xabcd05, KIND_RGB | 0x1000000]) >>> 0;
}

// links: the ids the renderer gave out, with unknown ids among the choices.
function randomStyleWords(rng, links) {
  const attrs = rng.next() < 0.4 ? 0 : rng.int(0, 255);
  const underlineStyle = rng.int(0, 7);
  const roll = rng.next();
  const link = roll < 0.6 ? 0 : roll < 0.9 ? rng.pick(links) : rng.int(links.length + 1, 0xffff);
  const high = rng.next() < 0.1 ? rng.int(1, 31) : 0;
  return [(link | (attrs << 16) | (underlineStyle << 24) | (high << 27)) >>> 0, randomColour(rng), randomColour(rng)];
}

function randomCharacter(rng, clusters) {
  const roll = rng.next();
  if (roll < 0.6) return [rng.int(0x21, 0x7e), 1];
  if (roll < 0.7) return [rng.int(0xa1, 0xff), 1];
  if (roll < 0.85) return [rng.int(0x4e00, 0x9fff), 2];
  if (roll < 0.97) return rng.pick(clusters);
  return [rng.pick([0, 0x1b, 0x9b, 0x301, (CLUSTER_BIT | 0x7fff) >>> 0]), 1];
}

// A frame in which every double-width character or cluster is followed by
// its continuation cell, unless it stands in the last column.
function randomRgbFrame(rng, width, height, texts) {
  const frame = new Uint32Array(4 * width * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [cp, columns] = randomCharacter(rng, texts.clusters);
      const words = randomStyleWords(rng, texts.links);
      frame.set([cp, ...words], 4 * (y * width + x));
      if (columns === 2 && x + 1 < width) {
        frame.set([WIDE_CONTINUATION, ...words], 4 * (y * width + x + 1));
        x++;
      }
    }
  }
  return frame;
}

// A changed copy: some rows redrawn, or now and then a whole new frame.
function nextRgbFrame(rng, frame, width, height, texts) {
  if (rng.next() < 0.2) return randomRgbFrame(rng, width, height, texts);
  const copy = frame.slice();
  const fresh = randomRgbFrame(rng, width, height, texts);
  for (let y = 0; y < height; y++) {
    if (rng.next() < 0.3) copy.set(fresh.subarray(4 * y * width, 4 * (y + 1) * width), 4 * y * width);
  }
  return copy;
}

// Registers the links and clusters with the renderer: their ids and words,
// and what each id and word stands for.
function registerTexts(renderer) {
  const links = URIS.map((uri) => renderer.hyperlink(uri));
  const clusters = CLUSTERS.map(([text, columns]) => [renderer.grapheme(text), columns]);
  return {
    links,
    clusters,
    uriOf: new Map(links.map((id, k) => [id, URIS[k]])),
    clusterOf: new Map(clusters.map(([word, columns], k) => [word, { text: CLUSTERS[k][0], columns }])),
  };
}

// A renderer made with `options` draws `steps` random frames of one seed;
// draw(renderer, cells) draws each. Returns what draw returned.
function rgbUpdates(Renderer, { seed, width, height, steps, options }, draw) {
  const rng = randomSource(seed);
  const renderer = new Renderer(width, height, { ...options, layout: 'rgb' });
  const texts = registerTexts(renderer);
  let cells = randomRgbFrame(rng, width, height, texts);
  const results = [];
  for (let step = 0; step < steps; step++) {
    results.push(draw(renderer, cells));
    cells = nextRgbFrame(rng, cells, width, height, texts);
  }
  return results;
}

module.exports = {
  CLUSTER_BIT,
  CLUSTERS,
  KIND_PALETTE,
  KIND_RGB,
  URIS,
  intendedColour,
  nextRgbFrame,
  randomRgbFrame,
  UNDERLINE,
  randomSource,
  registerTexts,
  rgbUpdates,
};
