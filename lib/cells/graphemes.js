'use strict';
// Text into glyphs: what one grapheme draws as, and how many columns it
// takes, as the renderer counts them.
//
// Most text is classified code point by code point with a generated table
// (char-width-table.js) that also knows where graphemes certainly end; only
// what the table cannot settle (ZWJ sequences, flags, Hangul jamo, prepended
// marks, decomposed marks that NFC might combine in ways the table does not
// cover) goes through Intl.Segmenter and String.prototype.normalize.
//
// Both of those take time that grows with the square of their input on long
// strings (each segment costs as much as the whole string it was cut from;
// NFC reorders long runs of marks one by one), so neither is ever given more
// than a bounded piece: the segmenter a chunk of HARD_CHUNK units cut where
// it can only end a grapheme or re-read from the last whole grapheme, NFC
// one grapheme's first MAX_GRAPHEME units. A grapheme longer than that keeps
// those units for what it draws; NFC could only combine a mark beyond them
// with its base in text far outside the stream-safe format (30 marks).
const data = require('./char-width-table.js');

const SPACE = 0x20;
const REPLACEMENT = 0xfffd;
const ZWJ = 0x200d;
const VS16 = 0xfe0f;
const KEYCAP = 0x20e3;

const HARD_CHUNK = 128;
const MAX_GRAPHEME = 128;

// --- The class table -------------------------------------------------------

const { blockShift: SHIFT, limit: LIMIT, tail: TAIL, index: INDEX, blocks: BLOCKS } = data;
const MASK = (1 << SHIFT) - 1;
const WIDTH_BITS = 3;
const KIND_SHIFT = 2;
const NFC_FLAG = 1 << 4;
// Grapheme kinds, as the generator assigns them.
const OTHER = 0;
const BASE = 1;
const BREAK = 2;
const EXTEND = 3;

function classOf(cp) {
  return cp < LIMIT ? BLOCKS[(INDEX[cp >> SHIFT] << SHIFT) | (cp & MASK)] : TAIL;
}

const kindOf = (cls) => (cls >> KIND_SHIFT) & 3;

// The code point at text[j]; a lone surrogate reads as -1.
function codePointAt(text, j) {
  const c = text.charCodeAt(j);
  if (c < 0xd800 || c > 0xdfff) return c;
  if (c <= 0xdbff) {
    const d = text.charCodeAt(j + 1);
    if (d >= 0xdc00 && d <= 0xdfff) return ((c - 0xd800) << 10) + (d - 0xdc00) + 0x10000;
  }
  return -1;
}

// UTF-16 units taken by what codePointAt read.
const unitsOf = (cp) => (cp > 0xffff ? 2 : 1);

// --- Glyphs ----------------------------------------------------------------

// The glyphs of the last readGlyphs call, `read.count` of them: code point
// and columns in pairs. In cluster mode a grapheme of several code points is
// one glyph with code point CLUSTER, its columns, its text in clusterTexts
// and, in fallback, the code point and columns it draws as where no cluster
// can be made. One call reads at most one chunk, so the arrays never grow.
const CLUSTER = -1;
const CAPACITY = HARD_CHUNK + 2;
const glyphs = new Int32Array(2 * CAPACITY);
const fallback = new Int32Array(2 * CAPACITY);
const clusterTexts = new Array(CAPACITY).fill(null);
const read = { count: 0, clusters: false };
let segmenter = null;

function segments(text) {
  segmenter ??= new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  return segmenter.segment(text);
}

// A grapheme's one character: control characters become a space, and a
// zero-width character adds nothing.
function pushGlyph(cp, cls) {
  const columns = cls & WIDTH_BITS;
  if (columns === 0) return;
  const control = cp < 0xa0 && (cp < 0x20 || cp >= 0x7f);
  const k = read.count;
  glyphs[2 * k] = control ? SPACE : cp;
  glyphs[2 * k + 1] = control ? 1 : columns;
  read.count = k + 1;
}

// The first code point of a grapheme that is not zero-width, if any, from
// `from` on. Returns whether there was one.
function pushFirstVisible(segment, from) {
  for (let j = from; j < segment.length;) {
    let cp = codePointAt(segment, j);
    j += cp < 0 ? 1 : unitsOf(cp);
    if (cp < 0) cp = REPLACEMENT;
    const cls = classOf(cp);
    if ((cls & WIDTH_BITS) !== 0) {
      pushGlyph(cp, cls);
      return true;
    }
  }
  return false;
}

// Where to cut text[0, length) at most `limit` units in, between code points.
function headEnd(text, limit) {
  if (text.length <= limit) return text.length;
  const c = text.charCodeAt(limit - 1);
  return c >= 0xd800 && c <= 0xdbff ? limit - 1 : limit;
}

// One whole grapheme (not normalised) into glyphs: its bounded head in NFC.
function pushSegment(segment) {
  const end = headEnd(segment, MAX_GRAPHEME);
  const head = (end === segment.length ? segment : segment.slice(0, end)).normalize('NFC');
  if (read.clusters && pushCluster(head)) return;
  if (!pushFirstVisible(head, 0) && end < segment.length) pushFirstVisible(segment, end);
}

// --- Clusters --------------------------------------------------------------

// A code point that may start an emoji ZWJ sequence: the copyright and
// registered signs, the symbols from U+203C to U+2BFF and the supplementary
// planes' pictographs. A joiner after anything else (as in Indic scripts)
// shapes letters and keeps the base's width.
const mayStartEmoji = (cp) => cp === 0xa9 || cp === 0xae || (cp >= 0x203c && cp <= 0x2bff) || cp >= 0x1f000;

const isRegionalIndicator = (cp) => cp >= 0x1f1e6 && cp <= 0x1f1ff;

// Columns a cluster takes as the renderer counts it: an emoji ZWJ sequence,
// a flag, a keycap or an emoji presentation sequence 2, anything else as its
// first code point.
function clusterWidth(text, first) {
  const units = unitsOf(first);
  if (isRegionalIndicator(first) && isRegionalIndicator(codePointAt(text, units))) return 2;
  const joinerCounts = mayStartEmoji(first);
  for (let j = units; j < text.length; j++) {
    const c = text.charCodeAt(j);
    if (c === VS16 || c === KEYCAP || (c === ZWJ && joinerCounts)) return 2;
  }
  return classOf(first) & WIDTH_BITS;
}

// A normalised grapheme as one cluster glyph, if it is several code points
// whose first has columns of its own (a lone mark, a prepended character or
// a lone surrogate has none, and draws as it does without clusters). Lone
// surrogates after it become U+FFFD so that the text is well formed.
function pushCluster(text) {
  const first = codePointAt(text, 0);
  if (first < 0 || unitsOf(first) >= text.length) return false;
  const cls = classOf(first);
  if ((cls & WIDTH_BITS) === 0 || kindOf(cls) === BREAK) return false;
  const k = read.count;
  const before = k;
  pushFirstVisible(text, 0);
  fallback[2 * k] = read.count > before ? glyphs[2 * k] : SPACE;
  fallback[2 * k + 1] = read.count > before ? glyphs[2 * k + 1] : 1;
  glyphs[2 * k] = CLUSTER;
  glyphs[2 * k + 1] = clusterWidth(text, first);
  clusterTexts[k] = text.isWellFormed() ? text : text.toWellFormed();
  read.count = k + 1;
  return true;
}

// --- Reading ----------------------------------------------------------------

// Text from i on that the table cannot split, a chunk at a time: up to the
// first place where two code points of kind base or break meet (a grapheme
// boundary and a safe cut for NFC) or HARD_CHUNK units, whichever is first.
// A chunk cut short ends with a grapheme that may go on past it: that one is
// read again, from its start, by the next call. Returns where it ends.
function readHard(text, i) {
  const n = text.length;
  const limit = Math.min(n, i + HARD_CHUNK);
  let j = i;
  let previousPlain = false;
  let whole = false;
  while (j < limit) {
    const cp = codePointAt(text, j);
    const kind = cp < 0 ? BASE : kindOf(classOf(cp));
    // CR is followed by LF in one grapheme, so no boundary is certain after it.
    const plain = (kind === BASE || kind === BREAK) && cp !== 0x0d;
    if (plain && previousPlain) {
      whole = true;
      break;
    }
    previousPlain = plain;
    j += cp < 0 ? 1 : unitsOf(cp);
  }
  if (j >= n) whole = true;
  const piece = text.slice(i, j);
  for (const { segment, index } of segments(piece)) {
    if (!whole && index + segment.length === piece.length) return index > 0 ? i + index : readLong(text, i);
    pushSegment(segment);
  }
  return j;
}

// A grapheme from i on that is longer than a chunk: its end found with
// pieces twice as long each time, of which only the first grapheme is read.
function readLong(text, i) {
  const n = text.length;
  for (let size = 2 * HARD_CHUNK; ; size *= 2) {
    let end = Math.min(n, i + size);
    // A piece that ended between the halves of a pair would end a grapheme there.
    const last = text.charCodeAt(end - 1);
    if (end < n && last >= 0xd800 && last <= 0xdbff) end += 1;
    const piece = text.slice(i, end);
    const first = segments(piece)[Symbol.iterator]().next().value.segment;
    if (first.length < piece.length || end >= n) {
      pushSegment(first);
      return i + first.length;
    }
  }
}

// Reads the grapheme that starts at text[i] (sometimes a few) into glyphs and
// returns the index after it. i must be a grapheme boundary.
function readGlyphs(text, i) {
  read.count = 0;
  let cp = codePointAt(text, i);
  const units = cp < 0 ? 1 : unitsOf(cp);
  if (cp < 0) cp = REPLACEMENT;
  const cls = classOf(cp);
  const kind = kindOf(cls);
  if (kind === BREAK) {
    pushGlyph(cp, cls);
    return cp === 0x0d && text.charCodeAt(i + 1) === 0x0a ? i + 2 : i + units;
  }
  if (kind === OTHER) return readHard(text, i);
  // A base or a lone run of marks, with the marks that follow: one grapheme
  // if the next code point is a base, a break or the end.
  const n = text.length;
  let j = i + units;
  let first = (cls & WIDTH_BITS) !== 0 ? cp : -1;
  let nfc = (cls & NFC_FLAG) !== 0;
  while (j < n) {
    const next = codePointAt(text, j);
    if (next < 0) break;
    const nextCls = classOf(next);
    const nextKind = kindOf(nextCls);
    if (nextKind === OTHER) return readHard(text, i);
    if (nextKind !== EXTEND) break;
    if (first < 0 && (nextCls & WIDTH_BITS) !== 0) first = next;
    if (nextCls & NFC_FLAG) nfc = true;
    j += unitsOf(next);
  }
  if (nfc && kind !== BASE) return readHard(text, i);
  if (nfc || (read.clusters && j > i + units)) {
    // Still one grapheme under NFC, which may combine the base with a mark.
    pushSegment(text.slice(i, j));
  } else if (first >= 0) {
    pushGlyph(first, classOf(first));
  }
  return j;
}

// Printable ASCII at text[i] that is a grapheme by itself: nothing below
// U+0300 extends a character or combines with it.
function isPlainAscii(text, i) {
  return (text.charCodeAt(i) - 0x20) >>> 0 < 0x5f && (i + 1 === text.length || text.charCodeAt(i + 1) < 0x300);
}

// Columns text takes, counted no further than `limit` (once there, the rest
// cannot change what a caller clips to). With clusters, as the rgb layout
// draws it.
function measure(text, clusters = false, limit = Infinity) {
  const n = text.length;
  let columns = 0;
  read.clusters = clusters;
  for (let i = 0; i < n && columns < limit;) {
    if (isPlainAscii(text, i)) {
      columns += 1;
      i += 1;
      continue;
    }
    i = readGlyphs(text, i);
    for (let k = 0; k < read.count; k++) columns += glyphs[2 * k + 1];
  }
  read.clusters = false;
  return columns;
}

// The one glyph of a string that must be one character, as [code point,
// columns, cluster text or null, fallback code point, fallback columns];
// null when it is none or several.
function onlyGlyph(char, clusters) {
  let found = null;
  read.clusters = clusters;
  try {
    for (let i = 0; i < char.length;) {
      i = readGlyphs(char, i);
      if (read.count === 0) continue;
      if (found !== null || read.count > 1) return null;
      const cp = glyphs[0];
      found = cp === CLUSTER ? [cp, glyphs[1], clusterTexts[0], fallback[0], fallback[1]] : [cp, glyphs[1], null, cp, glyphs[1]];
    }
  } finally {
    read.clusters = false;
  }
  return found;
}

module.exports = {
  BASE,
  BREAK,
  CLUSTER,
  SPACE,
  WIDTH_BITS,
  classOf,
  clusterTexts,
  codePointAt,
  fallback,
  glyphs,
  isPlainAscii,
  kindOf,
  measure,
  onlyGlyph,
  read,
  readGlyphs,
  unitsOf,
};
