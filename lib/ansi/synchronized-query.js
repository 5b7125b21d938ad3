'use strict';
// Whether the terminal has synchronized output (mode 2026), asked once it
// can answer: when the input is a terminal in raw mode, now or as soon as
// the app turns raw mode on. While the question is out, what the terminal
// sends is held back from whoever reads the input; when the answers are in
// (or the query's timeout has passed), the rest goes on to them, without
// the answers, so that no reply ever reaches the app as keystrokes.

// The answers the question brings: DECRPM, the kitty keyboard flags,
// XTVERSION, the colours (OSC 10 and 11) and DA1.
const ANSWERS = /\x1b\[\?[\d;]*\$y|\x1b\[\?\d*u|\x1bP>\|[^\x1b]*\x1b\\|\x1b\](?:10|11);[^\x07\x1b]*(?:\x07|\x1b\\)|\x1b\[\?[\d;]*c/g;

// onAnswer(supported) is called once, unless stop() comes first. write
// sends the question to the terminal. Returns stop().
function askSynchronized(input, write, onAnswer) {
  const told = process.env.CELLDELTA_SYNCHRONIZED_OUTPUT;
  if (told === '1' || told === '0') {
    onAnswer(told === '1');
    return () => {};
  }
  if (input === null || typeof input !== 'object' || !input.isTTY || typeof input.push !== 'function') return () => {};
  let stopped = false;
  let release = () => {};
  const start = () => {
    if (stopped) return;
    const { PassThrough } = require('node:stream');
    const { queryTerminal } = require('../input/index.js');
    // The query reads a copy of what comes in; the app reads nothing until
    // it is over.
    const copy = Object.assign(new PassThrough(), { isTTY: true, isRaw: true });
    const push = input.push;
    const held = [];
    input.push = function hold(chunk, encoding) {
      if (chunk === null) {
        release();
        return push.call(this, chunk, encoding);
      }
      const bytes = typeof chunk === 'string' ? Buffer.from(chunk, encoding) : Buffer.from(chunk);
      held.push(bytes);
      copy.write(bytes);
      return true;
    };
    release = () => {
      release = () => {};
      if (input.push === hold) input.push = push;
      const rest = Buffer.concat(held).toString('latin1').replace(ANSWERS, '');
      if (rest.length > 0) push.call(input, Buffer.from(rest, 'latin1'));
    };
    const hold = input.push;
    queryTerminal({ input: copy, output: { isTTY: true, write } }).then(
      (features) => {
        release();
        if (!stopped) onAnswer(features.synchronizedOutput);
      },
      () => release(),
    );
  };
  let unhook = () => {};
  if (input.isRaw) start();
  else if (typeof input.setRawMode === 'function') {
    const setRawMode = input.setRawMode;
    input.setRawMode = function watched(mode) {
      const result = setRawMode.apply(this, arguments);
      if (mode) {
        unhook();
        start();
      }
      return result;
    };
    unhook = () => {
      if (input.setRawMode === watched) input.setRawMode = setRawMode;
      unhook = () => {};
    };
    const watched = input.setRawMode;
  }
  return () => {
    stopped = true;
    unhook();
    release();
  };
}

module.exports = { askSynchronized, ANSWERS };
