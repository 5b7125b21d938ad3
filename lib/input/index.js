'use strict';
// celldelta/input: decodes what the terminal sends once a TerminalGuard has
// put it in raw mode (keys, mouse reports, bracketed pastes, focus changes,
// replies to queries) into plain event objects, and asks the terminal what
// it supports. Pure JavaScript; see input.d.ts for the events.
const { InputDecoder } = require('./decoder.js');
const { readInput } = require('./read.js');
const { queryTerminal } = require('./query.js');

module.exports = { InputDecoder, readInput, queryTerminal };
