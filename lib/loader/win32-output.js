'use strict';
// Output to a Windows console. Bytes written to descriptor 1 reach a console
// through WriteFile, which reads them in the console's output code page (437
// or 1252, say): UTF-8 text comes out as mojibake unless the user changed
// the code page to 65001. Node's tty stream for that console instead decodes
// the UTF-8 itself and hands the console UTF-16 (WriteConsoleW), whatever
// the code page; with the console's own VT processing on it passes escape
// sequences through untouched. So on a Windows console everything the
// package writes to descriptor 1 (updates, writeRaw text, the guard's mode
// sequences) goes through that one stream:
// - whole: each piece is one write of the stream, which the console gets in
//   one go (libuv writes a console synchronously, inside the call);
// - in order: with the program's own writes to process.stdout too, since
//   they share the stream and its queue (a piece written while something is
//   still queued waits behind it).
// Pieces are copied first: they may be views into WebAssembly memory that
// the next update overwrites, and a stream may keep a chunk for later.
// Where standard output is no console (a pipe, a file), descriptor 1 is
// written directly as on every other platform.
// node:tty (and the net module under it) is loaded only on Windows: it
// costs a few milliseconds of every load elsewhere.

// The writer to use for descriptor 1: a function that takes a piece of
// bytes (a Uint8Array, or a string) and returns how many bytes it took, or
// null where the writes are to go to the descriptor. process.stdout is made
// only for a console: elsewhere making it can change the descriptor's
// blocking mode, or fail (a handle of a kind Node does not expect).
function consoleWriter({ platform = process.platform, stream } = {}) {
  if (platform !== 'win32') return null;
  if (stream === undefined && !require('node:tty').isatty(1)) return null;
  const out = stream === undefined ? process.stdout : stream;
  if (out == null || out.isTTY !== true || typeof out.write !== 'function') return null;
  // A stream that is gone or refuses takes nothing: the module then counts
  // the update as lost, as a failed write natively, and nothing is thrown.
  return function writeToConsole(piece) {
    if (out.destroyed || out.writableEnded) return 0;
    try {
      if (typeof piece === 'string') {
        out.write(piece);
        return Buffer.byteLength(piece);
      }
      out.write(Buffer.from(piece));  // a copy
      return piece.byteLength;
    } catch {
      return 0;
    }
  };
}

module.exports = { consoleWriter };
