'use strict';
// The title bar on the top row and the status line with the live figures on
// the bottom row.
const { textWidth } = require('celldelta/cells');
const { putClipped } = require('../text.js');
const { formatClock } = require('./clock.js');

const TITLE_BAR = { fg: 231, bg: 24 };
const TITLE = { fg: 231, bg: 24, bold: true };
const STATUS_BAR = { fg: 250, bg: 236 };
const FIGURE = { fg: 231, bg: 236, bold: true };
const KEY = { fg: 16, bg: 214, bold: true };
const SEPARATOR = { fg: 242, bg: 236 };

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
// known only once it has been encoded, and it shows them itself. Each field
// has a rank: on a narrow screen the fields of the lowest ranks give way.
function statusFields(stats, width, height, terminal) {
  const last = stats.last;
  const saved = stats.totalFull ? (100 * (1 - stats.totalSent / stats.totalFull)).toFixed(1) : '0.0';
  const fields = [
    [0, '', stats.fps.toFixed(1), ' fps'],
    [1, '', `${width}×${height}`, ''],
    [7, 'frame ', `${last.frameMs.toFixed(2)} ms`, ''],
    [8, 'render ', `${last.renderMs.toFixed(2)} ms`, ''],
    [4, 'sent ', kilo(last.sent), ''],
    [9, 'full ', kilo(last.full), ''],
    [5, 'saved ', `${saved}%`, ''],
  ];
  if (terminal === undefined) fields.push([2, '', 'asking the terminal', '']);
  else if (terminal !== null) fields.push(...terminalFields(terminal));
  return fields;
}

const MAX_VERSION_COLUMNS = 24;
const hex = (rgb) => `#${rgb.map((v) => v.toString(16).padStart(2, '0')).join('')}`;

// What the terminal answered at start (version and background only where
// it gave them).
function terminalFields({ synchronized, version, background }) {
  const fields = [[2, 'sync ', synchronized ? 'on' : 'off', '']];
  if (version !== null) fields.push([3, '', clipText(version, MAX_VERSION_COLUMNS), '']);
  if (background !== null) fields.push([6, 'bg ', hex(background), '']);
  return fields;
}

function clipText(text, columns) {
  if (textWidth(text) <= columns) return text;
  let out = '';
  for (const ch of text) {
    if (textWidth(`${out}${ch}…`) > columns) break;
    out += ch;
  }
  return `${out}…`;
}

const SEPARATOR_TEXT = ' │ ';
const fieldWidth = ([, label, figure, unit]) => textWidth(label + figure + unit);

// The fields that fit in `columns`, in their order on the line.
function fitting(fields, columns) {
  const kept = fields.slice();
  const width = () => kept.reduce((sum, f, i) => sum + fieldWidth(f) + (i ? SEPARATOR_TEXT.length : 0), 0);
  while (kept.length > 1 && width() > columns) {
    const lowest = kept.reduce((worst, f) => (f[0] > worst[0] ? f : worst));
    kept.splice(kept.indexOf(lowest), 1);
  }
  return kept;
}

// `terminal`: what the terminal said, undefined while asking, null where no
// terminal is asked.
function drawStatus(canvas, stats, terminal = null) {
  const y = canvas.height - 1;
  if (y < 1) return;
  canvas.fill(0, y, canvas.width, 1, ' ', STATUS_BAR);
  let x = 1;
  const fields = fitting(statusFields(stats, canvas.width, canvas.height, terminal), canvas.width - 2);
  fields.forEach(([, label, figure, unit], i) => {
    if (i > 0) x = canvas.put(x, y, SEPARATOR_TEXT, SEPARATOR);
    x = canvas.put(x, y, label, STATUS_BAR);
    x = canvas.put(x, y, figure, FIGURE);
    x = canvas.put(x, y, unit, STATUS_BAR);
  });
}

module.exports = { drawStatus, drawTitle };
