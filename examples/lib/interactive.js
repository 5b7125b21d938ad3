'use strict';
// The live demo in a terminal, on a Screen: the screen enters the terminal,
// keeps the grid at the terminal's size, reads keys, paces the frames at
// --fps and gives the terminal back on every way out (a signal is raised
// again afterwards, so the exit status tells how the demo ended). It asks
// the terminal what it is at start: synchronized output and the kitty
// keyboard protocol are used only where the answers say so.
const fs = require('node:fs');
const tty = require('node:tty');
const { performance } = require('node:perf_hooks');
const { colorDepth } = require('celldelta/cells');
const { Screen } = require('celldelta/screen');
const { Scene } = require('./scene.js');
const { FrameStats } = require('./stats.js');
const { FullRedrawMeter, measuringRenderer, utf8Bytes } = require('./measure.js');

// q, Escape or Ctrl-C; a q inside a paste is part of the paste event, and
// the release of a key (where the terminal reports releases) is no key.
function isQuit(event) {
  if (event.type !== 'key' || event.action === 'release') return false;
  if (event.ctrl) return event.key === 'c';
  return event.key === 'q' || event.key === 'Q' || event.key === 'escape';
}
const INPUT_EVENTS = ['key', 'mouse', 'paste', 'focus', 'unknown'];
// Disambiguated keys (Shift+Enter, Ctrl+I apart from Tab) and event types
// (repeats and releases).
const KITTY_FLAGS = 1 | 2;

// Keys come from standard input when it is the terminal, else straight from
// the terminal (as with `… | npm run demo`).
function openKeys() {
  if (tty.isatty(0)) return process.stdin;
  return new tty.ReadStream(fs.openSync('/dev/tty', 'r'));
}

class LiveDemo {
  constructor(options, { Renderer }) {
    this.options = options;
    // 24-bit colour where the environment says the terminal has it, else
    // the nearest colours it has.
    this.colors = colorDepth(process.env, process.stdout);
    this.screen = new Screen({
      layout: 'rgb',
      colors: this.colors,
      synchronized: 'auto',
      mouse: options.mouse,
      fps: options.fps,
      input: openKeys(),
      // Ctrl-C quits as q does, with the demo's own summary and exit status.
      exitOnCtrlC: false,
      draw: () => this.draw(),
    });
    // The demo's own report of an uncaught exception, after the screen is gone.
    process.on('uncaughtException', (error) => {
      this.end();
      process.stderr.write(`demo: ${error?.stack ?? error}\n`);
      process.exit(1);
    });
    const { width, height } = this.screen;
    this.clockStart = performance.now();
    this.scene = new Scene({ canvas: this.screen.buffer, startMs: Date.now(), mouse: options.mouse });
    this.scene.terminal = undefined; // asking
    // `mirror` is given the same frames and sizes as the screen's renderer,
    // so it believes the same screen and its renderDiff is the update just
    // written: its UTF-8 length is the bytes sent.
    this.Renderer = Renderer;
    this.mirror = this.mirrorOf(width, height);
    this.screen.features.then((features) => this.answered(features));
    this.full = new FullRedrawMeter(Renderer, { colors: this.colors });
    this.stats = new FrameStats();
    this.screen.on('resize', ({ width, height }) => {
      this.mirror.resize(width, height);
      this.scene.resize(width, height, this.now());
    });
    this.screen.on('frame', () => this.measure());
    for (const type of INPUT_EVENTS) this.screen.on(type, (event) => this.onInput(event));
  }

  // With the screen's options of the moment; a new renderer believes the
  // screen empty, as the screen's own does after it was replaced.
  mirrorOf(width, height) {
    return measuringRenderer(this.Renderer, width, height, { colors: this.colors, synchronized: this.screen.synchronized });
  }

  // The screen has its renderer for these answers by now.
  answered(features) {
    if (this.screen.ended) return;
    const kittyKeyboard = features.kittyKeyboard !== null;
    if (kittyKeyboard) this.screen.enableKittyKeyboard(KITTY_FLAGS);
    if (this.screen.synchronized) {
      this.mirror.dispose();
      this.mirror = this.mirrorOf(this.screen.width, this.screen.height);
    }
    const { version, background } = features;
    this.scene.setTerminal(this.now(), { synchronized: this.screen.synchronized, version, background, kittyKeyboard });
    this.screen.requestFrame();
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
