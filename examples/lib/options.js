'use strict';
// Command-line options of the demo.

const USAGE = `usage: npm run demo -- [options]    (or: node examples/demo.js [options];
       where the package is installed: npx celldelta-demo [options])

In a terminal: a live full-screen demo; q, Escape or Ctrl-C quits. It asks
the terminal what it supports first, and shows the answers in the status
line; CELLDELTA_SYNCHRONIZED_OUTPUT=1 or =0 overrides the answer for
synchronized output, COLORTERM, NO_COLOR and FORCE_COLOR set the colours.
Otherwise (standard output a pipe or a file): renders frames without drawing
them and prints how many bytes the updates took against full redraws.

  --mouse           also report the mouse (click to start a ripple) and
                    bracket pastes
  --fps N           frames per second, 1 to 240 (default 30)
  --frames N        without a terminal: how many frames to render (default 300)
  --size WxH        without a terminal: the grid size (default 100x30)
  --throw-after N   in a terminal: throw an error after N frames, to see the
                    terminal restored on an uncaught exception
  --help            this text
`;

class UsageError extends Error {}

const DEFAULTS = { mouse: false, fps: 30, frames: 300, size: [100, 30], throwAfter: null, help: false };

function integer(name, text, low, high) {
  if (!/^\d+$/.test(text ?? '') || Number(text) < low || Number(text) > high) {
    throw new UsageError(`${name} takes a whole number from ${low} to ${high}, not ${JSON.stringify(text ?? '')}`);
  }
  return Number(text);
}

function size(text) {
  const m = /^(\d+)x(\d+)$/.exec(text ?? '');
  if (!m) throw new UsageError(`--size takes WIDTHxHEIGHT, such as 100x30, not ${JSON.stringify(text ?? '')}`);
  return [integer('--size width', m[1], 1, 65535), integer('--size height', m[2], 1, 65535)];
}

const VALUED = {
  '--fps': (v) => ({ fps: integer('--fps', v, 1, 240) }),
  '--frames': (v) => ({ frames: integer('--frames', v, 0, 1e6) }),
  '--size': (v) => ({ size: size(v) }),
  '--throw-after': (v) => ({ throwAfter: integer('--throw-after', v, 1, 1e9) }),
};
const FLAGS = { '--mouse': { mouse: true }, '--help': { help: true }, '-h': { help: true } };

// Options from argv (without node and the script); accepts "--fps 30" and
// "--fps=30".
function parseOptions(argv) {
  const options = { ...DEFAULTS };
  for (let i = 0; i < argv.length; i++) {
    const [name, inline] = argv[i].startsWith('--') && argv[i].includes('=') ? argv[i].split(/=(.*)/s) : [argv[i]];
    if (FLAGS[name] && inline === undefined) Object.assign(options, FLAGS[name]);
    else if (VALUED[name]) Object.assign(options, VALUED[name](inline ?? argv[++i]));
    else throw new UsageError(`unknown option ${JSON.stringify(argv[i])}`);
  }
  return options;
}

module.exports = { USAGE, UsageError, parseOptions };
