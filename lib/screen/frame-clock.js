'use strict';
// At most one frame per interval: every request made before the frame runs
// is answered by that one frame. A request after a quiet spell is served on
// the next turn of the event loop, so the events of one read still share it.
const { performance } = require('node:perf_hooks');

class FrameClock {
  #intervalMs;
  #run;
  #timer = null;
  #lastAt = -Infinity;
  #stopped = false;

  constructor(fps, run) {
    this.#intervalMs = 1000 / fps;
    this.#run = run;
  }

  request() {
    if (this.#timer !== null || this.#stopped) return;
    const wait = Math.max(0, this.#lastAt + this.#intervalMs - performance.now());
    this.#timer = setTimeout(() => this.#fire(), wait);
  }

  // The frame is counted from its start, so a slow draw does not slow the rate.
  #fire() {
    this.#timer = null;
    this.#lastAt = performance.now();
    this.#run();
  }

  stop() {
    this.#stopped = true;
    clearTimeout(this.#timer);
    this.#timer = null;
  }
}

module.exports = { FrameClock };
