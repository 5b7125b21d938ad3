'use strict';
// While a screen is up, text that goes to the terminal behind its back
// lands in the middle of the grid and stays there until the cells under it
// change. The console's methods are pointed at a console of our own, whose
// text the screen places where it does no harm; any other write to
// process.stdout or process.stderr is let through but reported, so that the
// screen can draw itself whole again.
const { Console } = require('node:console');
const { Writable } = require('node:stream');

// What the console prints while the screen is up is kept to be printed once
// it has ended; beyond this much, the rest is counted and dropped.
const MAX_KEPT_BYTES = 1 << 20;

// `onText(stream, text)` gets what the console would have printed to
// 'stdout' or 'stderr'. Returns the function that puts the console back.
function captureConsole(onText) {
  const sink = (stream) => new Writable({
    decodeStrings: false,
    write(chunk, _encoding, done) {
      onText(stream, String(chunk));
      done();
    },
  });
  // The console writes to its streams synchronously for a Writable whose
  // write calls back at once, so that the order of calls is kept.
  const own = new Console({ stdout: sink('stdout'), stderr: sink('stderr'), colorMode: false });
  const saved = [];
  for (const name of Object.keys(console)) {
    if (typeof console[name] !== 'function' || typeof own[name] !== 'function') continue;
    saved.push([name, console[name]]);
    console[name] = own[name];
  }
  return function restoreConsole() {
    for (const [name, method] of saved) console[name] = method;
  };
}

// Text kept in order, each piece with the stream it was meant for.
class KeptOutput {
  #pieces = [];
  #bytes = 0;
  #dropped = 0;

  add(stream, text) {
    const bytes = Buffer.byteLength(text);
    if (this.#bytes + bytes > MAX_KEPT_BYTES) {
      this.#dropped += bytes;
      return;
    }
    this.#bytes += bytes;
    this.#pieces.push([stream, text]);
  }

  // Everything kept, in order, as [stream, text] pairs; the store is empty after.
  take() {
    const pieces = this.#pieces;
    if (this.#dropped > 0) pieces.push(['stderr', `(${this.#dropped} more bytes of console output were dropped)\n`]);
    this.#pieces = [];
    this.#bytes = 0;
    this.#dropped = 0;
    return pieces;
  }

  // Written where it was meant to go, once the terminal is back.
  flush() {
    for (const [stream, text] of this.take()) process[stream].write(text);
  }
}

// Calls `onWrite()` after each write to process.stdout or process.stderr
// made by anything but the screen. Returns the function that unwraps them.
function watchForeignWrites(onWrite) {
  const unwrap = [];
  for (const stream of [process.stdout, process.stderr]) {
    const write = stream.write;
    const watched = function (...args) {
      try {
        return write.apply(this, args);
      } finally {
        onWrite();
      }
    };
    stream.write = watched;
    unwrap.push(() => {
      // A wrapper put over ours later is left in place.
      if (stream.write === watched) stream.write = write;
    });
  }
  return () => {
    for (const undo of unwrap) undo();
  };
}

// Both watches of a screen, and the console's text kept meanwhile.
class OutputWatch {
  #kept = new KeptOutput();
  #restoreConsole = null;
  #unwatchWrites = null;

  // `onConsoleText(stream, text)` is called only with `patchConsole`.
  start({ patchConsole, onConsoleText, onForeignWrite }) {
    if (patchConsole) this.#restoreConsole = captureConsole(onConsoleText);
    this.#unwatchWrites = watchForeignWrites(onForeignWrite);
  }

  // Before the terminal is given back, so that nothing printed from here on
  // is kept or repaints; what was kept is printed once it is back.
  stop() {
    this.#unwatchWrites?.();
    this.#restoreConsole?.();
    this.#unwatchWrites = null;
    this.#restoreConsole = null;
  }

  keep(stream, text) {
    this.#kept.add(stream, text);
  }

  take() {
    return this.#kept.take();
  }

  printKept() {
    try {
      this.#kept.flush();
    } catch {
      // nothing left to tell it on
    }
  }
}

module.exports = { captureConsole, KeptOutput, watchForeignWrites, OutputWatch, MAX_KEPT_BYTES };
