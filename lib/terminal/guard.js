'use strict';
// One stretch of interactive terminal use: started once, and ended once by
// whichever comes first of leave(), collection and the thread's end.
const { isMainThread } = require('node:worker_threads');
const activeGuards = require('./active-guards.js');
const { bindingError, genericFailure } = require('./errors.js');
const { guardModes } = require('./options.js');
const { writeAll } = require('./output.js');
const rawMode = require('./raw-mode.js');
const { screenEntry, reportingOff, screenExit } = require('./sequences.js');
const { currentSizeObject } = require('./size.js');

// The native stream reports a write that took nothing with this when the
// bytes were waiting in its buffer, as a guard's always are.
const output = { wroteNothing: 'failed to write the buffered data' };
const write = (bytes) => (bytes === '' ? null : writeAll(bytes, output));

// Raw mode, then every sequence of the modes at once: left waiting, a mode
// would reach the terminal after the program's next bytes, and a paste
// meanwhile would arrive as typed keys. When the sequences cannot be
// written, raw mode is left again unless it was on before (another guard
// holds it then).
function enterTerminal(modes) {
  const wasRaw = rawMode.isRaw();
  const raw = rawMode.enable();
  if (raw) return raw;
  const written = write(screenEntry(modes));
  if (written && !wasRaw) rawMode.disable();
  return written;
}

// Nobody is told when the reporting modes cannot be switched off: leaving
// goes on. When raw mode cannot be left, the screen and cursor stay and that
// error is the outcome.
function leaveTerminal(modes) {
  write(reportingOff(modes));
  const raw = rawMode.disable();
  if (raw) return raw;
  return write(screenExit(modes));
}

// The same way back with every failure ignored: the screen and cursor come
// back even when raw mode cannot be left.
function restoreQuietly(modes) {
  write(reportingOff(modes));
  rawMode.disable();
  write(screenExit(modes));
}

if (isMainThread) activeGuards.hookExit(restoreQuietly);

const records = new WeakMap();
// A guard collected without leave() gives the terminal back.
const collected = new FinalizationRegistry((record) => {
  if (activeGuards.claim(record)) restoreQuietly(record.modes);
});

function construct(newTarget, self, argument) {
  if (newTarget === undefined) {
    throw bindingError(TypeError, 'InvalidArg', "Class constructor TerminalGuard cannot be invoked without 'new'");
  }
  const modes = guardModes(argument);
  // Listed before the terminal is touched, so that nothing can fail between
  // entering and listing.
  const record = { active: true, modes, number: 0, slot: -1 };
  activeGuards.add(record, restoreQuietly);
  const entered = enterTerminal(modes);
  if (entered) {
    activeGuards.claim(record);
    throw genericFailure(entered.displayText());
  }
  records.set(self, record);
  collected.register(self, record, record);
}

// The native methods refuse another receiver before they run, and one made
// by calling them with new when they run.
function recordOf(self, newTarget) {
  if (newTarget !== undefined) {
    throw bindingError(Error, 'InvalidArg', 'Failed to unwrap exclusive reference of `TerminalGuard` type from napi value');
  }
  const record = records.get(Object(self));
  if (record === undefined) throw new TypeError('Illegal invocation');
  return record;
}

// The guard's own state does not matter: this works after leave() too.
function getSize(self, newTarget) {
  recordOf(self, newTarget);
  return currentSizeObject();
}

function leave(self, newTarget) {
  const record = recordOf(self, newTarget);
  if (!activeGuards.claim(record)) return;
  collected.unregister(record);
  const left = leaveTerminal(record.modes);
  if (left) throw genericFailure(left.displayText());
}

module.exports = { construct, getSize, leave };
