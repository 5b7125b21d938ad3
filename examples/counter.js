#!/usr/bin/env node
// The ten-line app: a counter that space counts up and q quits.
const { Screen } = require('celldelta/screen');

let count = 0;
const screen = new Screen({
  draw({ buffer }) {
    buffer.clear();
    buffer.put(0, 0, `Count: ${count}   (space adds one, q quits)`);
  },
});
screen.on('key', ({ key }) => {
  if (key === 'q') screen.end();
  if (key === ' ') count += 1;
  screen.requestFrame();
});
