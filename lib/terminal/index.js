'use strict';
// Placeholder until the terminal half in JavaScript lands: the WebAssembly
// build has no native terminal, and says so when one is asked for.
const UNAVAILABLE = 'celldelta: the terminal half is not available with the WebAssembly build yet';

function terminalSize() {
  throw new Error(UNAVAILABLE);
}

class TerminalGuard {
  constructor() {
    throw new Error(UNAVAILABLE);
  }
}

module.exports = { terminalSize, TerminalGuard };
