'use strict';
// celldelta/screen: a full-screen terminal program's screen (terminal mode,
// renderer and cell buffer in step, input events, frames, cursor, restore).
// Pure JavaScript over celldelta, celldelta/cells and celldelta/input; see
// index.d.ts for the events and options.
const { Screen } = require('./screen.js');

module.exports = { Screen };
