'use strict';
// Frame sequences for the renderer benchmark. Each workload is a short cycle
// of cell arrays: after drawing frames[0] once, a renderer is fed frames[1],
// frames[2], ... round and round, and every step (the wrap from the last frame
// back to frames[0] included) changes exactly what the workload promises.
// Cycles are short (8 frames) so that the frames stay in cache as an
// application's own reused frame buffer would.
//
// Characters are drawn only from ASCII, Greek, box drawing, CJK ideographs
// and Hangul syllables, whose widths every classifier agrees on.

const WIDE_CONTINUATION = 0x110000;
const CYCLE = 8;

const SIZES = [
  [80, 24],
  [200, 60],
  [400, 120],
];

const BOLD = 1 << 16;
const ITALIC = 1 << 18;
const UNDERLINE = 1 << 19;
const INVERSE = 1 << 21;
const FAINT = 1 << 17;

// Small deterministic generator (mulberry32), so every run draws the same frames.
function makeRandom(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.int = (n) => Math.floor(next() * n);
  return next;
}

function styleWord(fg, bg, attrs) {
  return (attrs | (bg << 8) | fg) >>> 0;
}

function randomAttrs(rnd) {
  const roll = rnd();
  if (roll < 0.6) return 0;
  if (roll < 0.7) return BOLD;
  if (roll < 0.78) return UNDERLINE;
  if (roll < 0.85) return ITALIC;
  if (roll < 0.9) return INVERSE;
  if (roll < 0.95) return BOLD | UNDERLINE;
  return FAINT | ITALIC;
}

function narrowChar(rnd) {
  const roll = rnd();
  if (roll < 0.9) return 0x21 + rnd.int(94); // printable ASCII
  if (roll < 0.95) return 0x3b1 + rnd.int(25); // Greek small letters
  return 0x2500 + rnd.int(0x80); // box drawing
}

function wideChar(rnd) {
  return rnd() < 0.7 ? 0x4e00 + rnd.int(0x5200) : 0xac00 + rnd.int(0x2ba4);
}

// Full redraw: style runs of 1-12 cells in mixed colours and attributes,
// random characters with about one wide character in ten cells. Background
// indices are even in even frames and odd (or the default, 255) in odd
// frames, so every cell differs from the same cell of the frame before.
function fullRedrawFrames(width, height, rnd) {
  const frames = [];
  for (let k = 0; k < CYCLE; k++) {
    const cells = new Uint32Array(2 * width * height);
    for (let y = 0; y < height; y++) {
      let x = 0;
      while (x < width) {
        const run = 1 + rnd.int(12);
        const bg = 2 * rnd.int(128) + (k % 2);
        const st = styleWord(rnd.int(256), bg, randomAttrs(rnd));
        for (let end = Math.min(width, x + run); x < end; x++) {
          const i = 2 * (y * width + x);
          if (x + 1 < width && rnd() < 0.1) {
            cells[i] = wideChar(rnd);
            cells[i + 1] = st;
            cells[i + 2] = WIDE_CONTINUATION;
            cells[i + 3] = st;
            x++;
          } else {
            cells[i] = rnd() < 0.15 ? 0x20 : narrowChar(rnd);
            cells[i + 1] = st;
          }
        }
      }
    }
    frames.push(cells);
  }
  return frames;
}

// One line of a text view: a dim line-number gutter, then words in a few
// syntax colours (now and then a word of wide characters), then blanks.
function textLine(width, number, rnd) {
  const words = new Uint32Array(2 * width);
  const gutter = `${String(number).padStart(5)} \u2502 `;
  const gutterStyle = styleWord(244, 255, FAINT);
  const blank = styleWord(255, 255, 0);
  let x = 0;
  for (const c of gutter) {
    if (x >= width) break;
    words[2 * x] = c.codePointAt(0);
    words[2 * x + 1] = gutterStyle;
    x++;
  }
  const palette = [255, 255, 255, 39, 114, 204, 180, 141];
  const textEnd = x + Math.floor((width - x) * (0.3 + 0.7 * rnd()));
  while (x < textEnd) {
    const fg = palette[rnd.int(palette.length)];
    const st = styleWord(fg, 255, fg === 204 ? BOLD : 0);
    const wide = rnd() < 0.08;
    const length = wide ? 1 + rnd.int(4) : 2 + rnd.int(8);
    for (let n = 0; n < length && x < textEnd; n++) {
      if (wide && x + 1 < textEnd) {
        words[2 * x] = wideChar(rnd);
        words[2 * x + 1] = st;
        words[2 * x + 2] = WIDE_CONTINUATION;
        words[2 * x + 3] = st;
        x += 2;
      } else {
        words[2 * x] = 0x61 + rnd.int(26);
        words[2 * x + 1] = st;
        x++;
      }
    }
    if (x < textEnd) {
      words[2 * x] = 0x20;
      words[2 * x + 1] = blank;
      x++;
    }
  }
  for (; x < width; x++) {
    words[2 * x] = 0x20;
    words[2 * x + 1] = blank;
  }
  return words;
}

// Scroll: a text view over a document of CYCLE lines that moves up one line
// per frame. The line numbers differ, so every row changes every frame.
function scrollFrames(width, height, rnd) {
  const lines = [];
  for (let j = 0; j < CYCLE; j++) lines.push(textLine(width, 1000 + j, rnd));
  const frames = [];
  for (let k = 0; k < CYCLE; k++) {
    const cells = new Uint32Array(2 * width * height);
    for (let y = 0; y < height; y++) cells.set(lines[(k + y) % CYCLE], 2 * y * width);
    frames.push(cells);
  }
  return frames;
}

// Sparse: 1% of the cells change per frame. Each change flips the case of an
// ASCII letter (and, for half of them, the low bit of the foreground), so
// applying a set of changes twice undoes it: frames 1-4 apply four change
// sets, frames 5-7 and the wrap to frame 0 undo them in the same order.
function sparseFrames(width, height, rnd) {
  const base = scrollFrames(width, height, rnd)[0];
  const letters = [];
  for (let i = 0; i < width * height; i++) {
    const cp = base[2 * i];
    if (cp >= 0x61 && cp <= 0x7a) letters.push(i);
  }
  const perFrame = Math.max(1, Math.round(width * height * 0.01));
  if (letters.length < perFrame) throw new Error('sparse workload: too few letters to change');
  const half = CYCLE / 2;
  const changeSets = [];
  for (let s = 0; s < half; s++) {
    // A partial shuffle picks perFrame distinct letter cells.
    const pool = letters.slice();
    const picked = [];
    for (let n = 0; n < perFrame; n++) {
      const j = n + rnd.int(pool.length - n);
      [pool[n], pool[j]] = [pool[j], pool[n]];
      picked.push([pool[n], rnd() < 0.5 ? 1 : 0]);
    }
    changeSets.push(picked);
  }
  const frames = [base];
  for (let k = 1; k < CYCLE; k++) {
    const cells = frames[k - 1].slice();
    for (const [i, fgFlip] of changeSets[(k - 1) % half]) {
      cells[2 * i] ^= 0x20;
      cells[2 * i + 1] ^= fgFlip;
    }
    frames.push(cells);
  }
  return frames;
}

// Idle: the same frame every time; after the first draw nothing changes.
function idleFrames(width, height, rnd) {
  return [scrollFrames(width, height, rnd)[0]];
}

const WORKLOADS = [
  ['idle', idleFrames],
  ['full redraw', fullRedrawFrames],
  ['sparse 1%', sparseFrames],
  ['scroll', scrollFrames],
];

// Every size × workload, with its frames; the same seed gives the same frames.
function buildWorkloads() {
  const all = [];
  for (const [width, height] of SIZES) {
    for (const [name, make] of WORKLOADS) {
      const rnd = makeRandom(width * 1000 + height);
      all.push({ name, width, height, label: `${width}x${height} ${name}`, frames: make(width, height, rnd) });
    }
  }
  return all;
}

module.exports = { buildWorkloads, makeRandom, textLine, SIZES, WIDE_CONTINUATION };
