'use strict';
// Ctrl+C and Ctrl+Z, which raw mode turns from signals into keys: the
// screen answers them as the signals would have been answered.

// The exit status of a program that Ctrl+C ended, as a shell reports one
// that SIGINT ended (128 + 2).
const INTERRUPTED_EXIT_CODE = 130;

const isCtrl = (event, letter) =>
  event.type === 'key' && event.key === letter && event.ctrl && !event.alt && !event.shift &&
  !event.super && !event.meta && event.action !== 'release';

const isInterruptKey = (event) => isCtrl(event, 'c');
const isSuspendKey = (event) => isCtrl(event, 'z');

// An exit code set already is the program's.
function setInterruptedExitCode() {
  if (process.exitCode === undefined) process.exitCode = INTERRUPTED_EXIT_CODE;
}

module.exports = { isInterruptKey, isSuspendKey, setInterruptedExitCode };
