'use strict';
// readInput: a stream of terminal input (standard input by default) read
// through an InputDecoder, with the escape timeout: an ESC that nothing
// follows within `escapeTimeout` ms is the Escape key, not the start of a
// sequence the terminal is still sending.
const { InputDecoder } = require('./decoder.js');

const DEFAULT_ESCAPE_TIMEOUT_MS = 30;

function readInput(stream, onEvent, { escapeTimeout = DEFAULT_ESCAPE_TIMEOUT_MS, maxPasteBytes } = {}) {
  const input = stream ?? process.stdin;
  if (typeof input?.on !== 'function') throw new TypeError('readInput: stream must be a readable stream');
  if (typeof onEvent !== 'function') throw new TypeError('readInput: onEvent must be a function');
  if (!(Number.isFinite(escapeTimeout) && escapeTimeout >= 0)) {
    throw new RangeError(`readInput: escapeTimeout must be a number of milliseconds >= 0, got ${escapeTimeout}`);
  }
  const decoder = new InputDecoder(maxPasteBytes === undefined ? {} : { maxPasteBytes });
  let timer = null;
  let stopped = false;

  // onEvent may stop reading; the rest of the batch is then dropped.
  const deliver = (events) => {
    for (const event of events) {
      if (stopped) return;
      onEvent(event);
    }
  };
  const quiet = () => {
    timer = null;
    deliver(decoder.flush());
  };
  const onData = (chunk) => {
    clearTimeout(timer);
    timer = null;
    try {
      deliver(decoder.decode(chunk));
    } finally {
      if (!stopped && decoder.pending) timer = setTimeout(quiet, escapeTimeout);
    }
  };
  const onEnd = () => {
    clearTimeout(timer);
    timer = null;
    deliver(decoder.end());
  };

  input.on('data', onData);
  input.on('end', onEnd);
  input.resume?.();
  return function stop() {
    if (stopped) return;
    stopped = true;
    clearTimeout(timer);
    input.off('data', onData);
    input.off('end', onEnd);
    // A paused standard input no longer keeps the process alive.
    input.pause?.();
  };
}

module.exports = { readInput, DEFAULT_ESCAPE_TIMEOUT_MS };
