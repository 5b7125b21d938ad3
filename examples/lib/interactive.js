'use strict';
// The live demo in a terminal: a TerminalGuard around the whole run, a
// frame every 1/fps seconds drawn with render(), the grid following the
// terminal's size, keys read in raw mode, and the terminal restored on
// every way out.
const fs = require('node:fs');
const tty = require('node:tty');
const { performance } = require('node:perf_hooks');
const { Scene } = require('./scene.js');
const { FrameStats } = require('./stats.js');
const { readInput } = require('celldelta/input');
const { FullRedrawMeter, utf8Bytes } = require('./measure.js');

// q, Escape or Ctrl-C; a q inside a paste is part of the paste event.
function isQuit(event) {
  if (event.type !== 'key') return false;
  if (event.ctrl) return event.key === 'c';
  return event.key === 'q' || event.key === 'Q' || event.key === 'escape';
}
const EXIT_SIGNALS = { SIGTERM: 15, SIGHUP: 1, SIGINT: 2 };

// Keys come from standard input when it is the terminal, else straight from
// the terminal (as with `… | npm run demo`).
function openKeys() {
  if (tty.isatty(0)) return process.stdin;
  return new tty.ReadStream(fs.openSync('/dev/tty', 'r'));
}

// Leaves the guard once, whichever way the demo ends, and reports a failure
// to restore on standard error (the only place left to say it).
function restorer(guard) {
  let left = false;
  return () => {
    if (left) return;
    left = true;
    try {
      guard.leave();
    } catch (error) {
      process.stderr.write(`demo: could not restore the terminal: ${error.message}\n`);
    }
  };
}

function installExits(restore) {
  process.on('exit', restore);
  process.on('uncaughtException', (error) => {
    restore();
    process.stderr.write(`demo: ${error?.stack ?? error}\n`);
    process.exit(1);
  });
  for (const [signal, number] of Object.entries(EXIT_SIGNALS)) {
    process.on(signal, () => {
      restore();
      process.exit(128 + number);
    });
  }
}

class LiveDemo {
  constructor(options, { Renderer, TerminalGuard }) {
    this.options = options;
    // The guard must stay reachable for the whole run: collecting it would
    // restore the terminal under the demo's feet.
    this.guard = new TerminalGuard(options.mouse);
    this.restore = restorer(this.guard);
    installExits(this.restore);
    const { cols, rows } = this.sizeOrLeave();
    this.clockStart = performance.now();
    this.scene = new Scene({ width: cols, height: rows, startMs: Date.now(), mouse: options.mouse });
    // `screen` draws. `mirror` is given the same frames and sizes, so it
    // believes the same screen and its renderDiff is the update render() has
    // just written: its UTF-8 length is the bytes sent. Drawing with
    // writeRaw(renderDiff()) instead would send the same bytes, but the demo
    // shows render(), the call an application uses.
    this.screen = new Renderer(cols, rows);
    this.mirror = new Renderer(cols, rows);
    this.full = new FullRedrawMeter(Renderer);
    this.stats = new FrameStats();
    this.resizePending = false;
  }

  // The first size query; when it fails the terminal is restored before the
  // error is reported, so the message lands on the normal screen.
  sizeOrLeave() {
    try {
      return this.guard.getSize();
    } catch (error) {
      this.restore();
      throw error;
    }
  }

  now() {
    return performance.now() - this.clockStart;
  }

  start() {
    process.on('SIGWINCH', () => {
      this.resizePending = true;
    });
    readInput(openKeys(), (event) => this.onInput(event));
    this.timer = setInterval(() => this.frame(), 1000 / this.options.fps);
    this.frame();
  }

  onInput(event) {
    if (isQuit(event)) this.quit();
    else this.scene.input(event, this.now());
  }

  quit() {
    clearInterval(this.timer);
    this.restore();
    process.exit(0);
  }

  // A size query can fail (the terminal went away); the old size stays then.
  followSize() {
    this.resizePending = false;
    let size;
    try {
      size = this.guard.getSize();
    } catch {
      return;
    }
    // Resizing also when the size did not change makes the next frame a
    // full redraw, which repairs whatever the terminal did to the screen.
    const { cols, rows } = size;
    this.screen.resize(cols, rows);
    this.mirror.resize(cols, rows);
    this.scene.resize(cols, rows, this.now());
  }

  frame() {
    if (this.resizePending) this.followSize();
    const t0 = performance.now();
    const cells = this.scene.draw(t0 - this.clockStart, this.stats);
    const t1 = performance.now();
    this.screen.render(cells);
    const t2 = performance.now();
    const { width, height } = this.screen;
    this.stats.record({
      sent: utf8Bytes(this.mirror.renderDiff(cells)),
      full: this.full.bytes(cells, width, height),
      frameMs: t2 - t0,
      renderMs: t2 - t1,
      atMs: t2 - this.clockStart,
    });
    const { throwAfter } = this.options;
    if (throwAfter !== null && this.stats.frames >= throwAfter) {
      throw new Error(`--throw-after ${throwAfter}: a failure on purpose, after ${this.stats.frames} frames`);
    }
  }
}

function runInteractive(options, celldelta) {
  let demo;
  try {
    demo = new LiveDemo(options, celldelta);
  } catch (error) {
    // The guard could not be made (nothing to leave), or the first size
    // query failed (and the guard was left).
    process.stderr.write(`demo: cannot use the terminal interactively: ${error.message}\n`);
    process.exitCode = 1;
    return;
  }
  demo.start();
}

module.exports = { runInteractive };
