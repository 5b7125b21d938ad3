'use strict';
// Raw mode as Node's tty streams switch it: keys arrive one byte at a time,
// unechoed. Unlike the native module's raw mode, Node's keeps output
// post-processing (OPOST, ONLCR) on; nothing the encoders send depends on it.
//
// Raw mode is not counted, and it is one state of the process: the first
// guard's entry saves the settings (libuv keeps them with the stream that
// switched) and the first guard to leave puts them back. The stream that
// switched lives on one thread; a guard of another thread that leaves first
// cannot reach it, so there the settings come back with the holder's leave
// or at the process's exit.
const shared = require('./shared.js');
const { rawModeTerminal, setRawMode } = require('./tty.js');

let holding = null; // the stream this copy switched, while it holds raw mode

const isRaw = () => shared.rawHolder() !== 0;

// Null, or the OsError that kept the terminal as it was.
function enable() {
  if (!shared.claimRaw()) return null;
  const { stream, error } = rawModeTerminal();
  const failure = stream ? setRawMode(stream, true) : error;
  if (failure) {
    shared.releaseRaw();
    return failure;
  }
  holding = stream;
  return null;
}

// On failure the settings stay saved, so that a later call can try again.
function disable() {
  if (holding === null || shared.rawHolder() !== shared.COPY) return null;
  const failure = setRawMode(holding, false);
  if (failure) return failure;
  holding = null;
  shared.releaseRaw();
  return null;
}

module.exports = { isRaw, enable, disable };
