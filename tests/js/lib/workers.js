'use strict';
// What tells the frames of the output test's workers apart.
const { redrawSequence, expectedUpdates } = require('./frames.js');

const workerMark = (index) => String.fromCharCode(0x41 + index);

// The update strings worker `index` renders, as renderDiff returns them.
function workerUpdates(Renderer, index, options) {
  return expectedUpdates(Renderer, redrawSequence(1000 + index, { ...options, mark: workerMark(index) }));
}

module.exports = { workerMark, workerUpdates };
