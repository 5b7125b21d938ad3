'use strict';
// A bar chart whose targets move a few times a second; the bars glide
// towards them every frame, drawn with eighth blocks for smooth tops.
const { PANEL_BG } = require('../box.js');
const { styleCache } = require('../style-cache.js');

const BLOCKS = [' ', '▁', '▂', '▃', '▄', '▅', '▆', '▇', '█'];
const HEAT = [46, 82, 118, 154, 190, 226, 220, 214, 208, 202, 196];
const LABEL = { fg: 245, bg: PANEL_BG };
const heatStyle = styleCache((fg) => ({ fg, bg: PANEL_BG }));
const RETARGET_MS = 400;
const BAR_COUNT = 16;

class BarChart {
  constructor(rng) {
    this.rng = rng;
    this.values = Array.from({ length: BAR_COUNT }, () => rng.next());
    this.targets = this.values.slice();
    this.nextAt = 0;
    this.lastMs = 0;
  }

  tick(nowMs) {
    while (nowMs >= this.nextAt) {
      this.targets = this.targets.map((v) => Math.max(0.05, Math.min(1, v + (this.rng.next() - 0.5) * 0.5)));
      this.nextAt += RETARGET_MS;
    }
    const ease = Math.min(1, ((nowMs - this.lastMs) / 1000) * 6);
    this.values = this.values.map((v, i) => v + (this.targets[i] - v) * ease);
    this.lastMs = nowMs;
  }

  draw(canvas, rect) {
    const rows = rect.h - 1;
    const count = Math.min(BAR_COUNT, Math.floor((rect.w - 1) / 3));
    if (rows < 1 || count < 1) return;
    const x0 = rect.x + Math.floor((rect.w - count * 3 + 1) / 2);
    for (let i = 0; i < count; i++) {
      const eighths = Math.round(this.values[i] * rows * 8);
      for (let r = 0; r < rows; r++) {
        const fill = Math.max(0, Math.min(8, eighths - r * 8));
        const heat = HEAT[Math.min(HEAT.length - 1, Math.floor((r / rows) * HEAT.length))];
        const st = heatStyle(heat);
        const y = rect.y + rows - 1 - r;
        canvas.put(x0 + i * 3, y, BLOCKS[fill], st);
        canvas.put(x0 + i * 3 + 1, y, BLOCKS[fill], st);
      }
      canvas.put(x0 + i * 3, rect.y + rows, String.fromCharCode(0x41 + i).repeat(2), LABEL);
    }
  }
}

module.exports = { BarChart };
