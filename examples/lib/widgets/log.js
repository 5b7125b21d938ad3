'use strict';
// A scrolling log: made-up service events arrive at random moments a few
// times a second, and the demo's own input events are logged too. Each new
// line scrolls the panel, so every row of it changes at once.
const { putClipped } = require('../text.js');
const { PANEL_BG } = require('../box.js');

const LEVELS = {
  INFO: { fg: 114, bg: PANEL_BG },
  DEBUG: { fg: 244, bg: PANEL_BG },
  WARN: { fg: 221, bg: PANEL_BG, bold: true },
  ERROR: { fg: 203, bg: PANEL_BG, bold: true },
  INPUT: { fg: 81, bg: PANEL_BG, bold: true },
};
const TIME = { fg: 243, bg: PANEL_BG };
const TEXT = { fg: 252, bg: PANEL_BG };
const KEEP = 200;

const EVENTS = [
  ['INFO', (n) => `GET /api/items 200 in ${n % 90} ms`],
  ['INFO', (n) => `cache warmed: ${n % 5000} entries`],
  ['DEBUG', (n) => `gc: ${n % 900} kB freed`],
  ['INFO', (n) => `東京ノード 応答 ${n % 40} ms`],
  ['INFO', () => '서울 동기화 완료'],
  ['WARN', (n) => `slow request: ${200 + (n % 800)} ms`],
  ['INFO', (n) => `✨ deploy ${(n * 2654435761 >>> 0).toString(16).slice(0, 7)} done`],
  ['DEBUG', (n) => `worker ${n % 8} idle`],
  ['ERROR', (n) => `upstream timed out after ${1 + (n % 9)} s`],
];

const pad = (n, width) => String(n).padStart(width, '0');
const stamp = (date) =>
  `${pad(date.getHours(), 2)}:${pad(date.getMinutes(), 2)}:${pad(date.getSeconds(), 2)}.${pad(date.getMilliseconds(), 3)}`;

class EventLog {
  constructor(rng) {
    this.rng = rng;
    this.lines = [];
    this.nextAt = 0;
  }

  add(date, level, text) {
    this.lines.push({ time: stamp(date), level, text });
    if (this.lines.length > KEEP) this.lines.splice(0, this.lines.length - KEEP);
  }

  // Adds the service events due by nowMs (the demo's clock, in ms).
  tick(nowMs, dateAt) {
    while (nowMs >= this.nextAt) {
      const [level, make] = this.rng.pick(EVENTS);
      this.add(dateAt(this.nextAt), level, make(this.rng.int(0, 1 << 30)));
      this.nextAt += this.rng.int(250, 1200);
    }
  }

  draw(canvas, rect) {
    const shown = this.lines.slice(-rect.h);
    const right = rect.x + rect.w;
    shown.forEach((line, i) => {
      const y = rect.y + rect.h - shown.length + i;
      let x = putClipped(canvas, rect.x, y, line.time, TIME, { right });
      x = putClipped(canvas, x + 1, y, line.level.padEnd(5), LEVELS[line.level], { right });
      putClipped(canvas, x + 1, y, line.text, TEXT, { right });
    });
  }
}

module.exports = { EventLog };
