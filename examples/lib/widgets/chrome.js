'use strict';
// The title bar on the top row and the status line with the live figures on
// the bottom row.
const { style, textWidth } = require('celldelta/cells');
const { putClipped } = require('../text.js');
const { formatClock } = require('./clock.js');

const TITLE_BAR = style({ fg: 231, bg: 24 });
const TITLE = style({ fg: 231, bg: 24, bold: true });
const STATUS_BAR = style({ fg: 250, bg: 236 });
const FIGURE = style({ fg: 231, bg: 236, bold: true });
const KEY = style({ fg: 16, bg: 214, bold: true });
const SEPARATOR = style({ fg: 242, bg: 236 });

function drawTitle(canvas, date, mouse) {
  if (canvas.height < 1) return;
  canvas.fill(0, 0, canvas.width, 1, ' ', TITLE_BAR);
  const right = ` ${mouse ? 'click · ' : ''}q quit  ${formatClock(date)} `;
  const start = Math.max(0, canvas.width - textWidth(right));
  const x = putClipped(canvas, 1, 0, 'celldelta demo', TITLE, { right: start });
  putClipped(canvas, x, 0, ' — the screen is a Uint32Array of cells; only changed cells are sent', TITLE_BAR, { right: start - 1 });
  canvas.put(start, 0, right, TITLE);
  canvas.put(start + right.indexOf('q quit'), 0, 'q', KEY);
}

const kilo = (bytes) => (bytes >= 10000 ? `${(bytes / 1000).toFixed(1)} kB` : `${bytes} B`);

// The figures describe the frame before this one: the bytes of a frame are
// known only once it has been encoded, and it shows them itself.
function statusFields(stats, width, height) {
  const last = stats.last;
  const saved = stats.totalFull ? (100 * (1 - stats.totalSent / stats.totalFull)).toFixed(1) : '0.0';
  return [
    ['', stats.fps.toFixed(1), ' fps'],
    ['', `${width}×${height}`, ''],
    ['frame ', `${last.frameMs.toFixed(2)} ms`, ''],
    ['render ', `${last.renderMs.toFixed(2)} ms`, ''],
    ['sent ', kilo(last.sent), ''],
    ['full ', kilo(last.full), ''],
    ['saved ', `${saved}%`, ''],
  ];}

function drawStatus(canvas, stats) {
  const y = canvas.height - 1;
  if (y < 1) return;
  canvas.fill(0, y, canvas.width, 1, ' ', STATUS_BAR);
  let x = 1;
  statusFields(stats, canvas.width, canvas.height).forEach(([label, figure, unit], i) => {
    if (i > 0) x = canvas.put(x, y, ' │ ', SEPARATOR);
    x = canvas.put(x, y, label, STATUS_BAR);
    x = canvas.put(x, y, figure, FIGURE);
    x = canvas.put(x, y, unit, STATUS_BAR);
  });
}

module.exports = { drawStatus, drawTitle };
