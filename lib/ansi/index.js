'use strict';
// celldelta/ansi: string frames (text with SGR and OSC 8, cursor moves and
// erasing, as string-frame frameworks write them) into cell diffs.
const { putAnsi } = require('./put-ansi.js');
const { createTerminalWriter, TerminalWriter } = require('./terminal-writer.js');

module.exports = { putAnsi, createTerminalWriter, TerminalWriter };
