'use strict';
// queryTerminal: asks the terminal what it supports, in one write, and reads
// the replies. Primary device attributes go last: every terminal answers
// them, and in order, so their reply ends the wait; a terminal that answers
// nothing ends it at the timeout.
//
// Whatever else arrives meanwhile (keys typed, a paste) is the program's:
// it is handed back with the answers, and what the decoder was in the
// middle of goes back into the stream for the program's own reader.
const { InputDecoder, HELD_STATE, MAX_SEQUENCE } = require('./decoder.js');
const { listen } = require('./listen.js');
const { refuseUnknownOptions } = require('../common/unknown-options.js');

const DEFAULT_QUERY_TIMEOUT_MS = 200;

const ST = '\x1b\\';
const QUERY = [
  '\x1b[?2026$p', // DECRQM: synchronized output
  '\x1b[?2004$p', // bracketed paste
  '\x1b[?1004$p', // focus events
  '\x1b[?2048$p', // in-band resize reports
  '\x1b[?2031$p', // colour scheme change reports
  '\x1b[?2027$p', // grapheme clusters as one character each
  '\x1b[?u', // the kitty keyboard flags
  '\x1b[>0q', // XTVERSION
  `\x1b]10;?${ST}`, // foreground colour
  `\x1b]11;?${ST}`, // background colour
  '\x1b[c', // primary device attributes, the end of the answers
].join('');

const MODES = {
  2026: 'synchronizedOutput',
  2004: 'bracketedPaste',
  1004: 'focusEvents',
  2048: 'inBandResize',
  2031: 'colorSchemeUpdates',
  2027: 'graphemeClusters',
};
// DECRPM: 1 set, 2 reset, 3 permanently set; 0 (unknown) and 4 (permanently reset) are no.
const SUPPORTED = new Set([1, 2, 3]);
const COLOR_SLOTS = { foreground: 'foreground', background: 'background' };

// The answers to one batch of questions, gathered from the events decoded.
class TerminalQuery {
  constructor() {
    this.features = {
      synchronizedOutput: false,
      bracketedPaste: false,
      focusEvents: false,
      inBandResize: false,
      colorSchemeUpdates: false,
      graphemeClusters: false,
      kittyKeyboard: null,
      version: null,
      foreground: null,
      background: null,
    };
    this.done = false;
  }

  // True when the event answered one of the questions; the program gets the rest.
  take(event) {
    const { features } = this;
    switch (event.type) {
      case 'mode':
        if (!event.private || MODES[event.mode] === undefined) return false;
        features[MODES[event.mode]] = SUPPORTED.has(event.value);
        return true;
      case 'keyboardFlags':
        features.kittyKeyboard = event.flags;
        return true;
      case 'version':
        features.version = event.text;
        return true;
      case 'color':
        if (COLOR_SLOTS[event.slot] === undefined) return false;
        features[COLOR_SLOTS[event.slot]] = event.rgb;
        return true;
      case 'deviceAttributes':
        this.done = true;
        return true;
      default:
        return false;
    }
  }

  // Some terminals and multiplexers answer for the mode without painting
  // by it; the environment has the last word.
  result(extra) {
    const features = { ...this.features, ...extra };
    const told = process.env.CELLDELTA_SYNCHRONIZED_OUTPUT;
    if (told === '1' || told === '0') features.synchronizedOutput = told === '1';
    return features;
  }
}

// The longest delay a Node timer keeps: a longer one fires after 1 ms.
const MAX_TIMEOUT_MS = 2 ** 31 - 1;

function checkTimeout(where, timeout, name = 'timeout') {
  if (!(typeof timeout === 'number' && timeout >= 0 && timeout <= MAX_TIMEOUT_MS)) {
    throw new RangeError(`${where}: ${name} must be a number of milliseconds from 0 to ${MAX_TIMEOUT_MS}, got ${timeout}`);
  }
}

// Standard input or output that is not a terminal: nobody would answer, and
// the questions would land in a file or a pipe.
const notTerminal = (input, output) =>
  (input === process.stdin && !process.stdin.isTTY) || (output === process.stdout && !process.stdout.isTTY);

// Sends the questions; false when the stream cannot take them.
function ask(output) {
  try {
    output.write(QUERY);
    return true;
  } catch {
    return false;
  }
}

// What the decoder holds when the answers are in goes back to the front of
// the stream, so that the program's reader goes on where this one stopped:
// the unfinished bytes, or the start of the paste or string it is inside
// (whose rest must not become keys).
function handOver(decoder, input, events) {
  const { bytes, inPaste, dropping } = decoder[HELD_STATE]();
  const canPushBack = typeof input.unshift === 'function' && input.readableEnded !== true && input.destroyed !== true;
  if (!canPushBack) {
    events.push(...decoder.end());
    return;
  }
  let back = null;
  if (inPaste) {
    events.push(...decoder.end());
    back = Buffer.from('\x1b[200~');
  } else if (dropping !== 0) {
    // The same introducer and enough bytes after it that the reader gives the
    // sequence up too, and drops its rest as this decoder would have.
    back = Buffer.concat([Buffer.from([0x1b, dropping]), Buffer.alloc(MAX_SEQUENCE - 2, 0x30), bytes ?? Buffer.alloc(0)]);
  } else back = bytes;
  if (back !== null && back.length > 0) input.unshift(back);
}

const QUERY_OPTIONS = ['input', 'output', 'timeout'];

function queryTerminal(options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('queryTerminal: options must be an object');
  refuseUnknownOptions('queryTerminal', options, QUERY_OPTIONS);
  const { input = process.stdin, output = process.stdout, timeout = DEFAULT_QUERY_TIMEOUT_MS } = options;
  if (typeof input?.on !== 'function') throw new TypeError('queryTerminal: input must be a readable stream');
  if (typeof output?.write !== 'function') throw new TypeError('queryTerminal: output must be a writable stream');
  checkTimeout('queryTerminal', timeout);
  const query = new TerminalQuery();
  const events = [];
  if (notTerminal(input, output)) return Promise.resolve(query.result({ events }));

  return new Promise((resolve) => {
    const decoder = new InputDecoder();
    const wasFlowing = input.readableFlowing === true;
    let timer = null;
    let settled = false;
    let unlisten = null;
    const settle = () => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      unlisten();
      if (!wasFlowing) input.pause?.();
      handOver(decoder, input, events);
      resolve(query.result({ events }));
    };
    const onData = (chunk) => {
      for (const event of decoder.decode(chunk)) {
        if (query.done || !query.take(event)) events.push(event);
      }
      if (query.done) settle();
    };
    unlisten = listen(input, { data: onData, end: settle, error: settle, close: settle });
    input.resume?.();
    // Armed first: a stream that answers inside the write settles at once,
    // and a timer armed after that would keep the process alive for nothing.
    timer = setTimeout(settle, timeout);
    if (!ask(output)) settle();
  });
}

module.exports = { queryTerminal, TerminalQuery, ask, checkTimeout, notTerminal, DEFAULT_QUERY_TIMEOUT_MS, QUERY };
