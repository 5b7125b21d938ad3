'use strict';
// The emulator as the judge of rgb-layout updates: per cell its text,
// colours (mode and value), attributes, underline style and hyperlink,
// compared with what the cell asks for at the renderer's colour depth.
const { WIDE_CONTINUATION, drawnAs } = require('./frames.js');
const { CLUSTER_BIT, UNDERLINE, intendedColour } = require('./rgb_frames.js');

const ATTRIBUTES = ['isBold', 'isDim', 'isItalic', 'isUnderline', 'isBlink', 'isInverse', 'isInvisible', 'isStrikethrough'];
const UNDERLINE_BIT = UNDERLINE >>> 16;
// The emulator reports every linked cell as underlined (dashed, its own
// decoration of links); what the cell was given is kept beneath: the
// underline flag of the foreground and the style bits of the extended
// attributes.
const FG_UNDERLINE = 0x10000000;
function givenUnderline(cell) {
  if (!(cell.fg & FG_UNDERLINE)) return 0;
  return ((cell.extended._ext >>> 26) & 7) || 1;
}

function shownColour(cell, which) {
  const mode = cell[`get${which}ColorMode`]();
  const value = cell[`get${which}Color`]();
  if (mode === 0) return 'default';
  if (mode === 0x1000000) return `p16 ${value}`;
  if (mode === 0x2000000) return `p256 ${value}`;
  return `rgb ${value}`;
}

// Where the emulator keeps a cell's hyperlink: the link id of its extended
// attributes and the URI the emulator's link service holds for it.
function shownLink(term, cell) {
  const id = cell.extended?.urlId ?? 0;
  return id === 0 ? null : (term._core._oscLinkService.getLinkData(id)?.uri ?? `unknown link ${id}`);
}

// A cell's colours, attributes, underline style and link as shown.
function lookOf(term, cell) {
  const link = shownLink(term, cell);
  let attrs = ATTRIBUTES.reduce((bits, name, bit) => bits | ((cell[name]() ? 1 : 0) << bit), 0);
  let underlineStyle = cell.isUnderline() ? cell.extended.underlineStyle : 0;
  if (link !== null) {
    underlineStyle = givenUnderline(cell);
    attrs = (attrs & ~UNDERLINE_BIT) | (underlineStyle ? UNDERLINE_BIT : 0);
  }
  return { fg: shownColour(cell, 'Fg'), bg: shownColour(cell, 'Bg'), attrs, underlineStyle, link };
}

// --- Outside the grid --------------------------------------------------------

// The terminal around a grid at its top left corner: text right of every
// grid row (where the terminal is wider) and a row of it below the grid.
const OUTSIDE = 'OUTSIDE-THE-GRID';
const outsideAt = (term, { width, height }) => {
  const places = [];
  for (let y = 0; y <= height && y < term.rows; y++) {
    for (let x = y < height ? width + 1 : 0; x < term.cols; x++) places.push([x, y, OUTSIDE[(x + y) % OUTSIDE.length]]);
  }
  return places;
};

function paintOutside(term, grid) {
  let text = '\x1b[0m';
  for (const [x, y, ch] of outsideAt(term, grid)) text += `\x1b[${y + 1};${x + 1}H${ch}`;
  return text;
}

function outsideMismatches(term, grid) {
  const buffer = term.buffer.active;
  const found = [];
  for (const [x, y, ch] of outsideAt(term, grid)) {
    const shown = buffer.getLine(buffer.baseY + y).getCell(x).getChars();
    if (shown !== ch) found.push(`outside the grid, row ${y} column ${x}: shows ${JSON.stringify(shown)}, not ${ch}`);
  }
  return found;
}

// The pen an update leaves, against what it drew last: a character printed
// right after it (in the last column of the row below the grid, which
// paintOutside writes again) must look like the last character the update
// wrote, with no link; after an update that ends erasing blanks, like a
// blank (no background, underline, inverse or crossed-out). Gives the
// bytes that print the probe, and a check to run once they are written.
const ERASE_AT_END = /\x1b\[\d*[XK]$/;
function penProbe(term, grid, update) {
  const buffer = term.buffer.active;
  const y = buffer.cursorY;
  let x = Math.min(buffer.cursorX, grid.width) - 1;
  while (x > 0 && buffer.getLine(buffer.baseY + y).getCell(x).getWidth() === 0) x -= 1;
  const last = update === '\x1b[0m' || x < 0 ? null : lookOf(term, buffer.getLine(buffer.baseY + y).getCell(x));
  const bytes = `\x1b[${grid.height + 1};${term.cols}HP`;
  const check = () => {
    const shown = lookOf(term, buffer.getLine(buffer.baseY + grid.height).getCell(term.cols - 1));
    if (shown.link !== null) return [`the update leaves the link ${shown.link} open`];
    if (ERASE_AT_END.test(update)) {
      const marks = shown.attrs & SHOWN_ON_BLANK;
      return shown.bg === 'default' && marks === 0 ? [] : [`the pen after an erase shows ${JSON.stringify(shown)}`];
    }
    const intended = last ?? { fg: 'default', bg: 'default', attrs: 0, underlineStyle: 0, link: null };
    intended.link = null;
    return JSON.stringify(shown) === JSON.stringify(intended)
      ? [] : [`the pen left shows ${JSON.stringify(shown)}, the last cell drawn ${JSON.stringify(intended)}`];
  };
  return { bytes, check };
}

function intendedChars(cp, columnsLeft, texts) {
  if (cp < CLUSTER_BIT) return drawnAs(cp, columnsLeft).chars;
  const cluster = texts.clusterOf.get(cp);
  if (!cluster || cluster.columns > columnsLeft) return ' ';
  return null;  // terminals disagree on how a cluster fills its cells
}

// With erasedBlanks, a cell meant to be blank (a space with the default
// background, no underline, inverse, crossed-out or link) may show any blank,
// an erased cell among them.
const SHOWN_ON_BLANK = 0xa8;
const blankAs = (cell) => (cell.chars === ' ' || cell.chars === '') && cell.bg === 'default' &&
  (cell.attrs & SHOWN_ON_BLANK) === 0 && cell.link === null;

function rgbScreenMismatches(term, { cells, width, height, depth, texts, erasedBlanks = false }) {
  const found = [];
  const buffer = term.buffer.active;
  for (let y = 0; y < height; y++) {
    const line = buffer.getLine(buffer.baseY + y);
    for (let x = 0; x < width; x++) {
      const i = 4 * (y * width + x);
      const [cp, style, fg, bg] = cells.subarray(i, i + 4);
      if (cp === WIDE_CONTINUATION) continue;
      const cell = line.getCell(x);
      const attrs = (style >>> 16) & 0xff;
      const underlined = (attrs & UNDERLINE_BIT) !== 0;
      const shown = { chars: cell.getChars(), ...lookOf(term, cell) };
      const intended = {
        chars: intendedChars(cp, width - x, texts),
        fg: intendedColour(fg, depth),
        bg: intendedColour(bg, depth),
        attrs,
        underlineStyle: underlined ? [1, 2, 3, 4, 5, 1, 1, 1][(style >>> 24) & 7] : 0,
        link: texts.uriOf.get(style & 0xffff) ?? null,
      };
      if (intended.chars === null) shown.chars = null;
      if (erasedBlanks && intended.chars === ' ' && blankAs(intended) && blankAs(shown)) continue;
      if (JSON.stringify(shown) !== JSON.stringify(intended)) {
        found.push(`row ${y} column ${x}: shows ${JSON.stringify(shown)}, intended ${JSON.stringify(intended)}`);
      }
    }
  }
  return found;
}

module.exports = { outsideMismatches, paintOutside, penProbe, rgbScreenMismatches };
