'use strict';
// State that every thread of the process sees: which copy of this module
// holds the terminal in raw mode, and the guards still to be restored. The
// native module keeps both process-wide; here they live in one shared
// buffer handed to every worker started after this module was first loaded
// (through the worker environment data), so that the main thread's exit
// still gives back a guard that a running worker made.
const workerThreads = require('node:worker_threads');

const KEY = 'celldelta:terminal-state';
const SLOTS = 256;
// Words: the raw mode holder, the last guard number given out, the last
// module copy number given out, then per slot the guard number (positive
// while the guard is to be restored, its negation while it is being
// restored, 0 when free) and its packed modes.
const RAW_HOLDER = 0;
const LAST_GUARD = 1;
const LAST_COPY = 2;
const FIRST_SLOT = 3;
const WORDS = FIRST_SLOT + 2 * SLOTS;

function sharedWords() {
  const { getEnvironmentData, setEnvironmentData } = workerThreads;
  let buffer = typeof getEnvironmentData === 'function' ? getEnvironmentData(KEY) : undefined;
  if (!(buffer instanceof SharedArrayBuffer) || buffer.byteLength !== WORDS * 4) {
    buffer = new SharedArrayBuffer(WORDS * 4);
    if (typeof setEnvironmentData === 'function') setEnvironmentData(KEY, buffer);
  }
  return new Int32Array(buffer);
}

const words = sharedWords();
// This copy of the module, on this thread: the raw mode holder's name.
const COPY = Atomics.add(words, LAST_COPY, 1) + 1;

const MOUSE_LEVELS = ['off', 'click', 'drag', 'motion'];

function packModes(modes) {
  return (
    MOUSE_LEVELS.indexOf(modes.mouse) |
    (modes.altScreen ? 4 : 0) |
    (modes.bracketedPaste ? 8 : 0) |
    (modes.focusEvents ? 16 : 0) |
    (modes.kittyKeyboard << 8)
  );
}

function unpackModes(word) {
  return {
    mouse: MOUSE_LEVELS[word & 3],
    altScreen: (word & 4) !== 0,
    bracketedPaste: (word & 8) !== 0,
    focusEvents: (word & 16) !== 0,
    kittyKeyboard: (word >> 8) & 255,
  };
}

const stateIndex = (slot) => FIRST_SLOT + 2 * slot;

// Numbers say which guard came later; a guard without a free slot is still
// restored by its own thread.
function listGuard(modes) {
  const number = Atomics.add(words, LAST_GUARD, 1) + 1;
  for (let slot = 0; slot < SLOTS; slot++) {
    const at = stateIndex(slot);
    if (Atomics.load(words, at) !== 0) continue;
    Atomics.store(words, at + 1, packModes(modes));
    if (Atomics.compareExchange(words, at, 0, number) === 0) return { number, slot };
  }
  return { number, slot: -1 };
}

// True when the caller took the guard out of the list and so restores it;
// false when another thread is restoring it, or has.
function unlistGuard({ number, slot }) {
  if (slot < 0) return true;
  return Atomics.compareExchange(words, stateIndex(slot), number, 0) === number;
}

// Every guard still listed by any thread, each claimed by the caller, which
// must restore it and then call its `done`.
function claimAllListed() {
  const claimed = [];
  for (let slot = 0; slot < SLOTS; slot++) {
    const at = stateIndex(slot);
    const number = Atomics.load(words, at);
    if (number <= 0) continue;
    const modes = unpackModes(Atomics.load(words, at + 1));
    if (Atomics.compareExchange(words, at, number, -number) !== number) continue;
    claimed.push({ number, slot, modes, done: () => Atomics.store(words, at, 0) });
  }
  return claimed;
}

const rawHolder = () => Atomics.load(words, RAW_HOLDER);
const claimRaw = () => Atomics.compareExchange(words, RAW_HOLDER, 0, COPY) === 0;
const releaseRaw = () => Atomics.store(words, RAW_HOLDER, 0);

module.exports = { COPY, listGuard, unlistGuard, claimAllListed, rawHolder, claimRaw, releaseRaw };
