'use strict';
// readInput: a stream of terminal input (standard input by default) read
// through an InputDecoder, with the escape timeout: an ESC that nothing
// follows within `escapeTimeout` ms is the Escape key, not the start of a
// sequence the terminal is still sending.
//
// The stream's end, error or close ends reading and is told to the program
// as an `end` event: a terminal that goes away (a hangup gives `read EIO`)
// must not take the process down with an unhandled 'error'.
const { InputDecoder } = require('./decoder.js');
const { TerminalQuery, ask, checkTimeout, notTerminal, DEFAULT_QUERY_TIMEOUT_MS } = require('./query.js');
const { listen } = require('./listen.js');
const { refuseUnknownOptions } = require('../common/unknown-options.js');

const READ_OPTIONS = ['escapeTimeout', 'maxPasteBytes'];

const DEFAULT_ESCAPE_TIMEOUT_MS = 30;

function readInput(stream, onEvent, options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('readInput: options must be an object');
  refuseUnknownOptions('readInput', options, READ_OPTIONS);
  const { escapeTimeout = DEFAULT_ESCAPE_TIMEOUT_MS, maxPasteBytes } = options;
  const input = stream ?? process.stdin;
  if (typeof input?.on !== 'function') throw new TypeError('readInput: stream must be a readable stream');
  if (typeof onEvent !== 'function') throw new TypeError('readInput: onEvent must be a function');
  checkTimeout('readInput', escapeTimeout, 'escapeTimeout');
  const decoder = new InputDecoder(maxPasteBytes === undefined ? {} : { maxPasteBytes });
  const queries = []; // questions asked through this reader, oldest first, with their settle functions
  let timer = null;
  let stopped = false;

  // The oldest open question takes the replies to it; the program gets the rest.
  const answered = (event) => {
    if (queries.length === 0) return false;
    const [query, settle] = queries[0];
    const taken = query.take(event);
    if (query.done) settle();
    return taken;
  };
  // onEvent may stop reading; the rest of the batch is then dropped.
  const deliver = (events) => {
    for (const event of events) {
      if (stopped) return;
      if (!answered(event)) onEvent(event);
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
  // The end of the input, by 'end', 'close' or 'error': what is held comes
  // out, then the `end` event, once.
  const finish = (error) => {
    if (stopped) return;
    clearTimeout(timer);
    timer = null;
    deliver(decoder.end());
    if (stopped) return;
    stop();
    onEvent(error === undefined ? { type: 'end' } : { type: 'end', error });
  };
  const onEnd = () => finish();
  const onError = (error) => finish(error);

  const unlisten = listen(input, { data: onData, end: onEnd, close: onEnd, error: onError });
  input.resume?.();

  function stop() {
    if (stopped) return;
    stopped = true;
    clearTimeout(timer);
    unlisten();
    // A paused standard input no longer keeps the process alive.
    input.pause?.();
    for (const [, settle] of queries.slice()) settle();
  }

  stop.expectCursorReport = () => decoder.expectCursorReport();

  // Asks the terminal what it supports while this reader goes on: the
  // replies answer the question, everything else still reaches onEvent.
  stop.queryTerminal = (queryOptions = {}) => {
    if (queryOptions === null || typeof queryOptions !== 'object') throw new TypeError('queryTerminal: options must be an object');
    refuseUnknownOptions('queryTerminal', queryOptions, ['output', 'timeout']);
    const { output = process.stdout, timeout = DEFAULT_QUERY_TIMEOUT_MS } = queryOptions;
    if (typeof output?.write !== 'function') throw new TypeError('queryTerminal: output must be a writable stream');
    checkTimeout('queryTerminal', timeout);
    const query = new TerminalQuery();
    if (stopped || notTerminal(input, output)) return Promise.resolve(query.result());
    return new Promise((resolve) => {
      let timeoutTimer = null;
      const settle = () => {
        clearTimeout(timeoutTimer);
        const at = queries.findIndex((entry) => entry[0] === query);
        if (at >= 0) queries.splice(at, 1);
        resolve(query.result());
      };
      queries.push([query, settle]);
      // Armed first, as the answers may come inside the write.
      timeoutTimer = setTimeout(settle, timeout);
      if (!ask(output)) settle();
    });
  };

  return stop;
}

module.exports = { readInput, DEFAULT_ESCAPE_TIMEOUT_MS };
