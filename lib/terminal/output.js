'use strict';
// Bytes for the terminal go to descriptor 1 by write(2) directly, whole and
// in order, before the call returns: a stream of Node's would queue them
// when descriptor 1 is a pipe, and a guard's modes must be out before the
// program goes on.
const fs = require('node:fs');
const tty = require('node:tty');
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

// A Windows console reads bytes written to the descriptor in its code page;
// Node's tty stream hands it the text as UTF-16 whatever the code page.
// Everything of this module goes through that one stream, so it stays in
// order; libuv writes a console's text whole before the call returns, and
// the stream queues a write only behind one of its own. Its failures are the
// stream's events, not this call's.
let windowsConsole;
function onWindowsConsole() {
  windowsConsole ??= process.platform === 'win32' && tty.isatty(1) && process.stdout.isTTY === true;
  return windowsConsole;
}

function writeToConsole(data) {
  process.stdout.write(typeof data === 'string' ? data : Buffer.from(data));
  return null;
}

module.exports = { writeAll };
