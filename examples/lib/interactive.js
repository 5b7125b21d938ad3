'use strict';
// The live demo in a terminal, on a Screen: the screen enters the terminal,
// keeps the grid at the terminal's size, reads keys, paces the frames at
// --fps and gives the terminal back on every way out (a signal is raised
// again afterwards, so the exit status tells how the demo ended).
const fs = require('node:fs');
const tty = require('node:tty');
const { performance } = require('node:perf_hooks');
const { Screen } = require('celldelta/screen');
const { Scene } = require('./scene.js');
const { FrameStats } = require('./stats.js');
const { FullRedrawMeter, utf8Bytes } = require('./measure.js');

// q, Escape or Ctrl-C; a q inside a paste is part of the paste event.
function isQuit(event) {
  if (event.type !== 'key') return false;
  if (event.ctrl) return event.key === 'c';
  return event.key === 'q' || event.key === 'Q' || event.key === 'escape';
}
const INPUT_EVENTS = ['key', 'mouse', 'paste', 'focus', 'unknown'];
// The options the screen gives its renderer, for the renderer that measures.
const SCREEN_RENDERER = { compact: true, fullWidth: true };

// Keys come from standard input when it is the terminal, else straight from
// the terminal (as with `… | npm run demo`).
function openKeys() {
  if (tty.isatty(0)) return process.stdin;
  return new tty.ReadStream(fs.openSync('/dev/tty', 'r'));
}

class LiveDemo {
  constructor(options, { Renderer }) {
    this.options = options;
    this.screen = new Screen({ mouse: options.mouse, fps: options.fps, input: openKeys(), draw: () => this.draw() });
    // The demo's own report of an uncaught exception, after the screen is gone.
    process.on('uncaughtException', (error) => {
      this.end();
      process.stderr.write(`demo: ${error?.stack ?? error}\n`);
      process.exit(1);
    });
    const { width, height } = this.screen;
    this.clockStart = performance.now();
    this.scene = new Scene({ canvas: this.screen.buffer, startMs: Date.now(), mouse: options.mouse });
    // `mirror` is given the same frames and sizes as the screen's renderer,
    // so it believes the same screen and its renderDiff is the update just
    // written: its UTF-8 length is the bytes sent.
    this.mirror = new Renderer(width, height, SCREEN_RENDERER);
    this.full = new FullRedrawMeter(Renderer);
    this.stats = new FrameStats();
    this.screen.on('resize', ({ width, height }) => {
      this.mirror.resize(width, height);
      this.scene.resize(width, height, this.now());
    });
    this.screen.on('frame', () => this.measure());
    for (const type of INPUT_EVENTS) this.screen.on(type, (event) => this.onInput(event));
  }

  now() {
    return performance.now() - this.clockStart;
  }

  onInput(event) {
    if (isQuit(event)) this.end();
    else this.scene.input(event, this.now());
  }

  // A failure to restore is said on standard error, the only place left.
  end() {
    try {
      this.screen.end();
    } catch (error) {
      process.stderr.write(`demo: could not restore the terminal: ${error.message}\n`);
    }
  }

  // The scene is an animation: each frame asks for the next.
  draw() {
    this.frameStart = performance.now();
    this.scene.draw(this.frameStart - this.clockStart, this.stats);
    this.drawn = performance.now();
    this.screen.requestFrame();
  }

  measure() {
    const done = performance.now();
    const { cells, width, height } = this.screen.buffer;
    this.stats.record({
      sent: utf8Bytes(this.mirror.renderDiff(cells)),
      full: this.full.bytes(cells, width, height),
      frameMs: done - this.frameStart,
      renderMs: done - this.drawn,
      atMs: done - this.clockStart,
    });
    const { throwAfter } = this.options;
    if (throwAfter !== null && this.stats.frames >= throwAfter) {
      throw new Error(`--throw-after ${throwAfter}: a failure on purpose, after ${this.stats.frames} frames`);
    }
  }
}

function runInteractive(options, celldelta) {
  try {
    new LiveDemo(options, celldelta);
  } catch (error) {
    // The screen could not enter the terminal, or gave it back already.
    process.stderr.write(`demo: cannot use the terminal interactively: ${error.message}\n`);
    process.exitCode = 1;
  }
}

module.exports = { runInteractive };
