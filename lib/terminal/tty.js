'use strict';
// The terminal as Node's own tty streams reach it: standard input's stream
// for raw mode, standard output's for the size, and the controlling terminal
// opened as a tty stream where those are no terminal. The native module
// asks the kernel directly; Node's streams ask through libuv, which
// answers the same requests.
const fs = require('node:fs');
// node:tty loads the net module: taken when a terminal is first asked for,
// not with the package.
let ttyModule;
const tty = () => (ttyModule ??= require('node:tty'));
const { isMainThread } = require('node:worker_threads');
const { osErrorOf, osErrorOfStatus } = require('./errors.js');

// The controlling terminal, opened once for this thread and kept: a tty
// stream on a descriptor of its own. A failed open is tried again next time.
let controlling = null;

function controllingTerminal() {
  if (controlling !== null) return { stream: controlling };
  let fd;
  try {
    fd = fs.openSync('/dev/tty', fs.constants.O_RDWR | (fs.constants.O_NOCTTY ?? 0));
  } catch (error) {
    return { error: osErrorOf(error) };
  }
  try {
    controlling = new (tty().ReadStream)(fd);
  } catch (error) {
    fs.closeSync(fd);
    return { error: osErrorOf(error) };
  }
  // Never read from: it must neither hold the event loop open nor throw
  // into the program when the terminal goes away.
  controlling.on('error', () => {});
  controlling.unref?.();
  return { stream: controlling };
}

// Standard input's own stream on the main thread when it is a terminal,
// else the controlling terminal. A worker never makes a stream of its own on
// descriptor 0: libuv would reopen the terminal under that number, away
// from the main thread's reader.
function rawModeTerminal() {
  if (isMainThread && tty().isatty(0) && process.stdin.isTTY) return { stream: process.stdin };
  return controllingTerminal();
}

// The handle's answer is a libuv status, not an event on the stream that a
// program's own listeners would hear; the public call serves a runtime
// whose streams lack the handle.
function setRawMode(stream, flag) {
  const handle = stream._handle;
  if (typeof handle?.setRawMode === 'function') {
    const status = handle.setRawMode(flag);
    if (status) return osErrorOfStatus(status);
    // Node keeps the flag as a plain property; Deno reads it from its own
    // state, and refuses the assignment.
    Reflect.set(stream, 'isRaw', flag);
    return null;
  }
  let failure = null;
  const onError = (error) => {
    failure = osErrorOf(error);
  };
  stream.once('error', onError);
  try {
    stream.setRawMode(flag);
  } catch (error) {
    failure = osErrorOf(error);
  } finally {
    stream.off('error', onError);
  }
  return failure;
}

// [columns, rows] as the kernel reports them now, zero included, or null.
// A stream's `columns` and `rows` follow its 'resize' events, which come a
// turn of the event loop after the change: the handle is asked instead
// where there is one.
function windowSize(stream) {
  const handle = stream._handle;
  if (typeof handle?.getWindowSize === 'function') {
    const size = [0, 0];
    return handle.getWindowSize(size) ? null : size;
  }
  if (typeof stream.getWindowSize === 'function') return stream.getWindowSize();
  return null;
}

// Standard output's terminal first, then the controlling terminal. The
// error is why the controlling terminal could not be opened, if it could not.
function kernelWindowSize() {
  if (isMainThread && tty().isatty(1) && process.stdout.isTTY) {
    const size = windowSize(process.stdout);
    if (size) return { size };
  }
  const { stream, error } = controllingTerminal();
  if (!stream) return { error };
  const size = windowSize(stream);
  return size ? { size } : { error: null };
}

module.exports = { rawModeTerminal, setRawMode, kernelWindowSize };
