'use strict';
// What the module is for, as a picture: a sparkline of the bytes each frame
// sent, and the last frame's figures against a full redraw. The sparkline's
// top is the largest update that was not a full redraw (those dwarf the
// rest and are marked in another colour).
const { putClipped } = require('../text.js');
const { INSIDE, PANEL_BG } = require('../box.js');

const SPARKS = ['▁', '▂', '▃', '▄', '▅', '▆', '▇', '█'];
const SPARK = { fg: 44, bg: PANEL_BG };
const FULL = { fg: 203, bg: PANEL_BG };

function drawTraffic(canvas, rect, stats) {
  if (!stats.frames) return;
  const history = stats.history.slice(-rect.w);
  const top = Math.max(1, ...history.filter((f) => f.sent < f.full).map((f) => f.sent));
  history.forEach(({ sent, full }, i) => {
    const whole = sent >= full;
    const level = whole ? SPARKS.length - 1 : Math.min(SPARKS.length - 1, Math.floor((sent / top) * SPARKS.length));
    canvas.put(rect.x + rect.w - history.length + i, rect.y, SPARKS[level], whole ? FULL : SPARK);
  });
  if (rect.h < 2) return;
  const { sent, full } = stats.last;
  const share = full ? ((100 * sent) / full).toFixed(1) : '0.0';
  putClipped(canvas, rect.x, rect.y + 1, `last frame ${sent} B: ${share}% of a full redraw`, INSIDE, { right: rect.x + rect.w });
}

module.exports = { drawTraffic };
