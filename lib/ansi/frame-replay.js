'use strict';
// What a redraw-from-the-top frame left behind, for the next frame: apps that
// redraw a frame taller than the screen send all of it every time, and most
// of it is the same text as the frame before. The model's state is kept at
// the start of each new row the redraw reaches (a checkpoint), so that the
// next frame, when it begins with the same text in the same state, resumes
// from the last checkpoint inside the common text instead of parsing it; the
// rows that text wrote are the previous frame's own rows, which the redraw
// replaces row for row.

// The model's fields that parsing changes, besides cells and the queues.
const FIELDS = ['x', 'y', 'height', 'autowrap', 'cursorVisible', 'syncOpen', 'appSynchronized', 'lastUri',
  'lastSurface', 'lastId', 'redrawTop', 'redrawHeight', 'frameTop', 'highest', 'drew', 'trimBelow', 'width', 'rows'];

function snapshot(model) {
  const state = {};
  for (const name of FIELDS) state[name] = model[name];
  const { pen, saved, main } = model;
  state.style = pen.style;
  state.fg = pen.fg;
  state.bg = pen.bg;
  state.saved = saved === null ? null : { ...saved };
  state.base = main.base;
  state.fillBg = main.fillBg;
  state.active = model.active;
  return state;
}

function sameState(a, b) {
  for (const name of FIELDS) if (a[name] !== b[name]) return false;
  if (a.style !== b.style || a.fg !== b.fg || a.bg !== b.bg || a.base !== b.base || a.fillBg !== b.fillBg || a.active !== b.active) return false;
  if ((a.saved === null) !== (b.saved === null)) return false;
  if (a.saved === null) return true;
  return a.saved.x === b.saved.x && a.saved.y === b.saved.y && a.saved.style === b.saved.style &&
    a.saved.fg === b.saved.fg && a.saved.bg === b.saved.bg;
}

function restore(model, state) {
  for (const name of FIELDS) model[name] = state[name];
  model.pen.style = state.style;
  model.pen.fg = state.fg;
  model.pen.bg = state.bg;
  model.saved = state.saved === null ? null : { ...state.saved };
}

// How many units of text, from its start, equal those of the recorded
// text (chunks, in order, each with its start offset in starts) from
// `from`. String equality of slices is a native compare; a unit at a time
// in JavaScript would cost as much as parsing.
const BLOCK = 4096;
function commonPrefix(chunks, starts, from, text) {
  let k = 0;
  while (k < chunks.length && starts[k] + chunks[k].length <= from) k++;
  let done = 0;
  for (; k < chunks.length && done < text.length; k++) {
    const chunk = chunks[k];
    const at = from + done - starts[k];
    const same = commonOf(chunk, at, text, done);
    done += same;
    if (at + same < chunk.length) break;
  }
  return done;
}

// The common length of other[from..] and text[start..].
function commonOf(other, from, text, start) {
  const max = Math.min(text.length - start, other.length - from);
  let lo = 0;
  while (lo < max) {
    const step = Math.min(BLOCK, max - lo);
    if (other.slice(from + lo, from + lo + step) !== text.slice(start + lo, start + lo + step)) break;
    lo += step;
  }
  if (lo >= max) return max;
  let hi = Math.min(lo + BLOCK, max);
  while (hi - lo > 32) {
    const mid = (lo + hi) >> 1;
    if (other.slice(from + lo, from + mid) === text.slice(start + lo, start + mid)) lo = mid;
    else hi = mid;
  }
  while (lo < hi && other.charCodeAt(from + lo) === text.charCodeAt(start + lo)) lo++;
  return lo;
}

// The index of the last of checkpoints (sorted by offset) with after <
// offset <= upTo that can be resumed from, or -1.
function lastCheckpoint(checkpoints, after, upTo) {
  let lo = 0;
  let hi = checkpoints.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (checkpoints[mid].offset <= upTo) lo = mid + 1;
    else hi = mid;
  }
  for (let k = lo - 1; k >= 0 && checkpoints[k].offset > after; k--) {
    if (checkpoints[k].resumable) return k;
  }
  return -1;
}

module.exports = { snapshot, sameState, restore, commonPrefix, lastCheckpoint };
