'use strict';
// At most one frame per interval: every request made before the frame runs
// is answered by that one frame. A request after a quiet spell is served on
// the next turn of the event loop, so the events of one read still share it.
const { performance } = require('node:perf_hooks');

// The longest delay a Node timer keeps: a longer one fires after 1 ms, so
// a rate of less than one frame in this many ms would draw at once instead.
const MAX_INTERVAL_MS = 2 ** 31 - 1;
const MIN_FPS = 1000 / MAX_INTERVAL_MS;

function checkFps(fps) {
  if (typeof fps !== 'number' || !(fps > 0) || fps === Infinity) {
    throw new RangeError(`Screen: fps must be a number of frames per second above 0, got ${String(fps)}`);
  }
  if (!(1000 / fps <= MAX_INTERVAL_MS)) {
    throw new RangeError(`Screen: fps must be a number of frames per second from ${MIN_FPS} (one frame in ${MAX_INTERVAL_MS} ms) up, got ${String(fps)}`);
  }
  return fps;
}

class FrameClock {
  #intervalMs;
  #run;
  #timer = null;
  #lastAt = -Infinity;
  #dueAt = 0;
  #stopped = false;

  constructor(fps, run) {
    this.#intervalMs = 1000 / checkFps(fps);
    this.#run = run;
  }

  request() {
    if (this.#timer !== null || this.#stopped) return;
    this.#dueAt = this.#lastAt + this.#intervalMs;
    this.#arm();
  }

  #arm() {
    this.#timer = setTimeout(() => this.#fire(), Math.max(0, this.#dueAt - performance.now()));
  }

  // Timers count from the event loop's cached time, so one can fire a little
  // before its time: it waits out the rest. The frame is counted from its
  // start, so a slow draw does not lower the rate.
  #fire() {
    const now = performance.now();
    if (now < this.#dueAt) {
      this.#arm();
      return;
    }
    this.#timer = null;
    this.#lastAt = now;
    this.#run();
  }

  stop() {
    this.#stopped = true;
    clearTimeout(this.#timer);
    this.#timer = null;
  }
}

module.exports = { FrameClock, checkFps, MIN_FPS };
