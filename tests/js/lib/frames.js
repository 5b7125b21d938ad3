'use strict';
// Cell arrays for tests: hand-written ones and seeded random frame sequences
// that keep the wide-character rule (a double-width character is followed by
// its continuation cell, unless it stands in the last column), and what a
// terminal shows for each cell.

const WIDE_CONTINUATION = 0x110000;
const DEFAULT_COLOUR = 255;

// A small, fast, seedable generator (mulberry32), so every failure replays.
function randomSource(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (low, high) => low + Math.floor(next() * (high - low + 1));
  const pick = (items) => items[int(0, items.length - 1)];
  return { next, int, pick };
}

function style({ fg = DEFAULT_COLOUR, bg = DEFAULT_COLOUR, attrs = 0, extra = 0 } = {}) {
  return (fg | (bg << 8) | (attrs << 16) | (extra << 24)) >>> 0;
}

// cells: [codePoint or one-character string, style] pairs, row-major.
function cellArray(cells) {
  const out = new Uint32Array(cells.length * 2);
  cells.forEach(([ch, st = style()], i) => {
    out[2 * i] = typeof ch === 'string' ? ch.codePointAt(0) : ch;
    out[2 * i + 1] = st;
  });
  return out;
}

// Characters whose width every terminal agrees on.
const NARROW_RANGES = [
  [0x21, 0x7e], [0xa1, 0xac], [0xae, 0xff], [0x391, 0x3a9], [0x410, 0x44f], [0x2500, 0x257f],
];
const WIDE_RANGES = [[0x4e00, 0x9fff], [0xac00, 0xd7a3], [0xff01, 0xff60], [0x3041, 0x3096], [0x1100, 0x115f]];
// Words that are not characters, drawn as a space.
const NOT_CHARACTERS = [0, 0xd800, 0xdfff, 0x110001, 0x7fffffff, 0xffffffff];
// Characters drawn as a space because they would steer the terminal or take
// a column count other than the renderer's: controls and zero-width ones.
const CONTROL_RANGES = [[0x01, 0x1f], [0x7f, 0x9f]];
const ZERO_WIDTH_RANGES = [[0x300, 0x36f], [0xad, 0xad], [0x200b, 0x200f], [0x20dd, 0x20e0], [0xfe00, 0xfe0f],
  [0x1160, 0x11ff], [0xe0100, 0xe01ef]];

const inRanges = (ranges, cp) => ranges.some(([low, high]) => cp >= low && cp <= high);
const isWide = (cp) => inRanges(WIDE_RANGES, cp);

// What a terminal shows for the code point word cp in a cell with
// columnsLeft columns from it to the row's end: the text and its width.
function drawnAs(cp, columnsLeft) {
  const notCharacter = cp === 0 || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff;
  if (notCharacter || inRanges(CONTROL_RANGES, cp) || inRanges(ZERO_WIDTH_RANGES, cp)) return { chars: ' ', width: 1 };
  if (isWide(cp)) return columnsLeft >= 2 ? { chars: String.fromCodePoint(cp), width: 2 } : { chars: ' ', width: 1 };
  return { chars: String.fromCodePoint(cp), width: 1 };
}

function fromRanges(rng, ranges) {
  const [low, high] = rng.pick(ranges);
  return rng.int(low, high);
}

function randomStyle(rng) {
  const colour = () => (rng.next() < 0.3 ? DEFAULT_COLOUR : rng.int(0, 254));
  const attrs = rng.next() < 0.5 ? 0 : rng.int(0, 255);
  const extra = rng.next() < 0.1 ? rng.int(1, 255) : 0;
  return style({ fg: colour(), bg: colour(), attrs, extra });
}

function randomNarrow(rng) {
  if (rng.next() < 0.05) return rng.pick(NOT_CHARACTERS);
  if (rng.next() < 0.03) return fromRanges(rng, CONTROL_RANGES);
  if (rng.next() < 0.03) return fromRanges(rng, ZERO_WIDTH_RANGES);
  if (rng.next() < 0.1) return 0x20;
  return fromRanges(rng, NARROW_RANGES);
}

function setCell(frame, width, x, y, cp, st) {
  const i = y * width + x;
  frame[2 * i] = cp;
  frame[2 * i + 1] = st;
}

// Restores the wide-character rule in one row after cells were overwritten;
// a wide character left in the last column is drawn as a space.
function repairRow(rng, frame, width, y) {
  const cp = (x) => frame[2 * (y * width + x)];
  for (let x = 0; x < width; x++) {
    if (cp(x) === WIDE_CONTINUATION && (x === 0 || !isWide(cp(x - 1)))) {
      setCell(frame, width, x, y, randomNarrow(rng), randomStyle(rng));
    }
    if (isWide(cp(x))) {
      if (x === width - 1) {
        if (rng.next() < 0.5) setCell(frame, width, x, y, randomNarrow(rng), randomStyle(rng));
      } else {
        if (cp(x + 1) !== WIDE_CONTINUATION) {
          setCell(frame, width, x + 1, y, WIDE_CONTINUATION, randomStyle(rng));
        }
        x++;
      }
    }
  }
}

function scatter(rng, frame, width, height, count) {
  for (let n = 0; n < count; n++) {
    const x = rng.int(0, width - 1);
    const y = rng.int(0, height - 1);
    const wide = rng.next() < 0.25;
    setCell(frame, width, x, y, wide ? fromRanges(rng, WIDE_RANGES) : randomNarrow(rng), randomStyle(rng));
  }
  for (let y = 0; y < height; y++) repairRow(rng, frame, width, y);
}

function randomFrame(rng, width, height) {
  const frame = new Uint32Array(2 * width * height);
  if (width > 0 && height > 0) scatter(rng, frame, width, height, width * height * 2);
  return frame;
}

// A changed copy of frame: a few cells, or a whole new frame now and then.
function nextFrame(rng, frame, width, height) {
  if (width === 0 || height === 0 || rng.next() < 0.15) return randomFrame(rng, width, height);
  const copy = frame.slice();
  scatter(rng, copy, width, height, rng.int(0, Math.ceil((width * height) / 4)));
  return copy;
}

// Steps to replay on a renderer: frames, resizes, and row-offset moves. A move
// is followed by a resize, so that the frame at the new place is drawn whole.
function frameSequence(seed, { steps, maxWidth, maxRows }) {
  const rng = randomSource(seed);
  let width = rng.int(1, maxWidth);
  let height = rng.int(1, maxRows);
  let offset = 0;
  let frame = randomFrame(rng, width, height);
  const ops = [{ kind: 'create', width, height }, { kind: 'frame', cells: frame, width, height, offset }];
  for (let n = 1; n < steps; n++) {
    const roll = rng.next();
    if (roll < 0.1) {
      offset = rng.int(0, maxRows - 1);
      ops.push({ kind: 'offset', offset });
    }
    if (roll < 0.2) {
      width = rng.int(0, maxWidth);
      height = rng.int(0, maxRows - offset);
      ops.push({ kind: 'resize', width, height });
      frame = randomFrame(rng, width, height);
    } else {
      frame = nextFrame(rng, frame, width, height);
    }
    ops.push({ kind: 'frame', cells: frame, width, height, offset });
  }
  return ops;
}

// Full redraws (a resize before every frame) of random sizes whose update
// strings all begin with "\x1b[0m\x1b[1;1H" and the letter mark, so that
// sequences with different marks can be told apart in one byte stream.
function redrawSequence(seed, { count, maxWidth, maxRows, mark }) {
  const rng = randomSource(seed);
  const ops = [{ kind: 'create', width: 1, height: 1 }];
  for (let n = 0; n < count; n++) {
    const width = rng.int(2, maxWidth);
    const height = rng.int(1, maxRows);
    const cells = randomFrame(rng, width, height);
    cells[0] = mark.codePointAt(0);
    cells[1] = style();
    if (cells[2] === WIDE_CONTINUATION) cells[2] = 0x20;
    ops.push({ kind: 'resize', width, height }, { kind: 'frame', cells, width, height, offset: 0 });
  }
  return ops;
}

// Replays ops on a new renderer (made with `options`); draw(renderer, op)
// renders each frame.
function replay(Renderer, ops, draw, options = undefined) {
  let renderer = null;
  for (const op of ops) {
    if (op.kind === 'create') renderer = new Renderer(op.width, op.height, options);
    else if (op.kind === 'resize') renderer.resize(op.width, op.height);
    else if (op.kind === 'offset') renderer.setRowOffset(op.offset);
    else draw(renderer, op);
  }
  return renderer;
}

// The update strings of a sequence, as renderDiff returns them.
function expectedUpdates(Renderer, ops) {
  const updates = [];
  replay(Renderer, ops, (renderer, op) => updates.push(renderer.renderDiff(op.cells)));
  return updates;
}

module.exports = {
  WIDE_CONTINUATION,
  cellArray,
  drawnAs,
  expectedUpdates,
  frameSequence,
  randomFrame,
  randomSource,
  redrawSequence,
  replay,
  style,
};
