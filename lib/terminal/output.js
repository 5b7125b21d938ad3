'use strict';
// Bytes for the terminal go to descriptor 1 by write(2) directly, whole and
// in order, before the call returns: a stream of Node's would queue them
// when descriptor 1 is a pipe, and a guard's modes must be out before the
// program goes on.
const fs = require('node:fs');
const { consoleWriter } = require('../loader/win32-output.js');
const { OsError, osErrorOf } = require('./errors.js');

const WROTE_NOTHING = 'failed to write whole buffer';
const NAP = new Int32Array(new SharedArrayBuffer(4));
const NAP_MS = 1;

// Returns null when every byte went out, else the OsError that stopped it.
// Node may have put the descriptor in non-blocking mode (a piped standard
// output): a full pipe is waited out rather than given up on. A closed
// descriptor takes everything: with nobody to tell, output is discarded.
function writeAll(data, { fd = 1, wroteNothing = WROTE_NOTHING } = {}) {
  if (fd === 1 && onWindowsConsole()) return writeToConsole(data);
  const bytes = typeof data === 'string' ? Buffer.from(data, 'utf8') : data;
  let done = 0;
  while (done < bytes.length) {
    let written;
    try {
      written = fs.writeSync(fd, bytes, done, bytes.length - done);
    } catch (error) {
      if (error.code === 'EINTR') continue;
      if (error.code === 'EBADF') return null;
      if (error.code === 'EAGAIN' || error.code === 'EWOULDBLOCK') {
        Atomics.wait(NAP, 0, 0, NAP_MS);
        continue;
      }
      return osErrorOf(error);
    }
    if (written === 0) return new OsError(null, 0, wroteNothing);
    done += written;
  }
  return null;
}

// A Windows console takes the package's bytes through Node's tty stream
// (see lib/loader/win32-output.js): the guard's modes go the same way as the
// updates, so that both stay in order. What the stream refuses is the
// stream's concern, as the update's is.
let consoleWrite;
function onWindowsConsole() {
  consoleWrite ??= consoleWriter() ?? false;
  return consoleWrite !== false;
}

function writeToConsole(data) {
  consoleWrite(data);
  return null;
}

module.exports = { writeAll };
