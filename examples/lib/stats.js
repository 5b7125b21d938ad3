'use strict';
// The figures the status line shows: per frame, totals, and the frame rate
// over the last second.

const HISTORY = 200;
const FPS_WINDOW_MS = 1000;

class FrameStats {
  constructor() {
    this.frames = 0;
    this.totalSent = 0;
    this.totalFull = 0;
    this.last = { sent: 0, full: 0, frameMs: 0, renderMs: 0 };
    this.history = [];
    this.stamps = [];
  }

  // atMs: when the frame was drawn, on the demo's clock.
  record({ sent, full, frameMs, renderMs, atMs }) {
    this.frames++;
    this.totalSent += sent;
    this.totalFull += full;
    this.last = { sent, full, frameMs, renderMs };
    this.history.push({ sent, full });
    if (this.history.length > HISTORY) this.history.shift();
    this.stamps.push(atMs);
    while (this.stamps.length > 2 && atMs - this.stamps[0] > FPS_WINDOW_MS) this.stamps.shift();
  }

  get fps() {
    const n = this.stamps.length;
    if (n < 2) return 0;
    const span = this.stamps[n - 1] - this.stamps[0];
    return span > 0 ? ((n - 1) * 1000) / span : 0;
  }
}

function median(values) {
  if (values.length === 0) return NaN;
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

module.exports = { FrameStats, median };
