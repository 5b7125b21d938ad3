'use strict';
// The guards whose terminal is still to be restored, so that a thread that
// ends without collecting them (process.exit(), an uncaught exception, the
// event loop running dry, a worker's end) still gives the terminal back.
// Whoever takes a guard out restores it, so no guard is restored twice.
//
// The native module restores at the C library's exit, after every 'exit'
// listener of the program has run (a Screen takes its keyboard flags off in
// one, before its leave()). A listener of this module's own would run before
// the ones added later, so the restore follows Node's emit of 'exit'
// instead; the listener is kept only for the case where a program puts back
// an emit it saved before this module replaced it.
const { isMainThread } = require('node:worker_threads');
const shared = require('./shared.js');

const listed = new Set(); // this copy's guards, in the order they were added
let restoreAtExit = null;
let exiting = false;

function add(record, restore) {
  Object.assign(record, shared.listGuard(record.modes));
  listed.add(record);
  hookExit(restore);
}

// True when the caller now owns the restoring of the record. The record
// turns inactive first, so that it is left at most once even when the way
// back fails.
function claim(record) {
  if (!record.active) return false;
  record.active = false;
  listed.delete(record);
  return shared.unlistGuard(record);
}

// A worker restores its own guards; the main thread, ending the process,
// every guard still listed by any thread. The latest first.
function restoreRemaining(restore) {
  const entries = [];
  for (const record of listed) {
    record.active = false;
    if (record.slot < 0 || (!isMainThread && shared.unlistGuard(record))) entries.push({ ...record, done() {} });
  }
  listed.clear();
  if (isMainThread) entries.push(...shared.claimAllListed());
  entries.sort((a, b) => b.number - a.number);
  for (const entry of entries) {
    restore(entry.modes);
    entry.done();
  }
}

// The main thread hooks its exit as soon as the module loads: a worker's
// guard is restored there even when this thread made none.
function hookExit(restore) {
  if (restoreAtExit !== null) return;
  restoreAtExit = () => restoreRemaining(restore);
  const originalEmit = process.emit;
  process.emit = function emit(event) {
    if (event !== 'exit') return Reflect.apply(originalEmit, this, arguments);
    exiting = true;
    try {
      return Reflect.apply(originalEmit, this, arguments);
    } finally {
      restoreAtExit();
    }
  };
  process.on('exit', () => {
    if (!exiting) restoreAtExit();
  });
}

module.exports = { add, claim, hookExit };
