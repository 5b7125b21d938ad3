'use strict';
// The few system calls the WebAssembly module makes, as WASI preview 1
// functions on Node's own descriptors. Node's WASI is not used: it prints an
// experimental-feature warning on load, and its writes to a non-blocking
// pipe give up with EAGAIN. Here a write is whole and in order, as the
// native module's is: a full pipe is waited out, however long its reader
// takes.
const { Buffer } = require('node:buffer');
const fs = require('node:fs');
const { consoleWriter } = require('./win32-output.js');

// WASI's numbers for the errors a write can meet; anything else is EIO.
const ERRNO = {
  SUCCESS: 0, EBADF: 8, EFAULT: 21, EFBIG: 22, EINTR: 27, EINVAL: 28, EIO: 29,
  ENOSPC: 51, ENOSYS: 52, EPIPE: 64, ESPIPE: 70, EDQUOT: 19, ECONNRESET: 15,
};

const pause = new Int32Array(new SharedArrayBuffer(4));

// Every byte of `bytes` to `fd`, or the error that stopped it.
function writeWhole(fd, bytes) {
  let done = 0;
  let waitMs = 1;
  while (done < bytes.length) {
    try {
      done += fs.writeSync(fd, bytes, done, bytes.length - done);
      waitMs = 1;
    } catch (error) {
      if (error.code !== 'EAGAIN') return { done, errno: ERRNO[error.code] ?? ERRNO.EIO };
      // A full pipe: nothing to poll from here, so wait a little longer
      // each time until the reader makes room.
      Atomics.wait(pause, 0, 0, waitMs);
      waitMs = Math.min(waitMs * 2, 50);
    }
  }
  return { done, errno: ERRNO.SUCCESS };
}

function wasiImports(heap) {
  const view = () => heap().view;
  // A Windows console takes standard output through its tty stream (see
  // win32-output.js), chosen at the first write.
  let toConsole;
  return {
    // Gathers the buffers into one write, so that they reach the descriptor
    // as one piece: an update is never interleaved with other output.
    fd_write(fd, iovs, iovsLength, writtenOut) {
      const { bytes: memory, view: v } = heap();
      const piece = (at) => memory.subarray(v.getUint32(at, true), v.getUint32(at, true) + v.getUint32(at + 4, true));
      let bytes;
      if (iovsLength === 1) {
        bytes = piece(iovs);
      } else {
        const parts = [];
        for (let k = 0; k < iovsLength; k++) parts.push(piece(iovs + 8 * k));
        bytes = Buffer.concat(parts);
      }
      if (fd === 1 && toConsole === undefined) toConsole = consoleWriter();
      const { done, errno } = fd === 1 && toConsole ? { done: toConsole(bytes), errno: ERRNO.SUCCESS } : writeWhole(fd, bytes);
      view().setUint32(writtenOut, done, true);
      // Bytes that went out count as written; the error comes with the next
      // call, as write(2) reports it.
      return done > 0 ? ERRNO.SUCCESS : errno;
    },
    // The module never waits on a descriptor (a write here never answers
    // EAGAIN), but the C library links the call: every event is ready.
    poll_oneoff(subscriptions, events, count, eventsOut) {
      const v = view();
      for (let k = 0; k < count; k++) {
        const from = subscriptions + 48 * k;
        const to = events + 32 * k;
        v.setBigUint64(to, v.getBigUint64(from, true), true);
        v.setUint16(to + 8, ERRNO.SUCCESS, true);
        v.setUint8(to + 10, v.getUint8(from + 8));
      }
      v.setUint32(eventsOut, count, true);
      return ERRNO.SUCCESS;
    },
    fd_close: () => ERRNO.EBADF,
    fd_seek: () => ERRNO.ESPIPE,
  };
}

module.exports = { wasiImports, writeWhole };
