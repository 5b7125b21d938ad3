#!/usr/bin/env node
// The ten-line app: counts the keys pressed until q or Ctrl+C.
const { Screen } = require('celldelta/screen');

let count = 0;
const screen = new Screen({
  draw({ buffer }) {
    buffer.clear();
    buffer.put(0, 0, `${count} keys pressed; q or Ctrl+C quits.`);
  },
});
screen.on('key', ({ key }) => {
  if (key === 'q') return screen.end();
  count += 1;
  screen.requestFrame();
});
