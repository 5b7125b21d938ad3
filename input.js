'use strict';
// celldelta/input: decodes what the terminal sends once a TerminalGuard has
// put it in raw mode (keys, mouse reports, bracketed pastes, focus changes)
// into plain event objects. Pure JavaScript; see input.d.ts for the events.
const { InputDecoder } = require('./input/decoder.js');
const { readInput } = require('./input/read.js');

module.exports = { InputDecoder, readInput };
