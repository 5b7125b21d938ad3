'use strict';
// A real terminal emulator as the judge of update strings: what it shows in
// every grid cell, compared with what the cells ask for.
const { Terminal } = require('@xterm/headless');
const { WIDE_CONTINUATION, drawnAs } = require('./frames.js');

const ATTRIBUTES = ['isBold', 'isDim', 'isItalic', 'isUnderline', 'isBlink', 'isInverse', 'isInvisible', 'isStrikethrough'];

function colourOf(cell, which) {
  if (cell[`is${which}Default`]()) return 255;
  if (cell[`is${which}Palette`]()) return cell[`get${which}Color`]();
  return `mode ${cell[`get${which}ColorMode`]()}`;
}

function emulator({ cols, rows }) {
  return new Terminal({ cols, rows, allowProposedApi: true, scrollback: 0 });
}

const write = (term, data) => new Promise((resolve) => term.write(data, resolve));

// The attributes that show on a blank cell: underline, inverse, crossed-out.
const SHOWN_ON_BLANK = 0xa8;

// A blank as the compact encoder may leave it: erased (no character at all)
// or a space, with the default background and nothing that shows on it.
const isBlank = (cell) => cell.chars === ' ' && cell.bg === 255 && (cell.attrs & SHOWN_ON_BLANK) === 0;
const isErasedOrBlank = (cell) =>
  (cell.chars === '' || cell.chars === ' ') && cell.bg === 255 && (cell.attrs & SHOWN_ON_BLANK) === 0;

// Every grid cell, as the emulator shows it at its row and column; the grid's
// row 0 is the screen's row `offset`. With erasedBlanks, a cell meant to be
// blank may show any blank.
function screenMismatches(term, { cells, width, height, offset = 0, erasedBlanks = false }) {
  const found = [];
  const buffer = term.buffer.active;
  const cell = buffer.getNullCell();
  for (let y = 0; y < height; y++) {
    const line = buffer.getLine(buffer.baseY + y + offset);
    for (let x = 0; x < width; x++) {
      const i = y * width + x;
      const cp = cells[2 * i];
      const st = cells[2 * i + 1];
      line.getCell(x, cell);
      const where = `row ${y} column ${x}`;
      if (cp === WIDE_CONTINUATION) {
        if (cell.getWidth() !== 0) found.push(`${where}: continuation shows width ${cell.getWidth()}`);
        continue;
      }
      const shown = {
        chars: cell.getChars(),
        width: cell.getWidth(),
        fg: colourOf(cell, 'Fg'),
        bg: colourOf(cell, 'Bg'),
        attrs: ATTRIBUTES.reduce((bits, name, bit) => bits | ((cell[name]() ? 1 : 0) << bit), 0),
      };
      const intended = {
        ...drawnAs(cp, width - x),
        fg: st & 0xff,
        bg: (st >>> 8) & 0xff,
        attrs: (st >>> 16) & 0xff,
      };
      if (erasedBlanks && isBlank(intended) && isErasedOrBlank(shown)) continue;
      if (JSON.stringify(shown) !== JSON.stringify(intended)) {
        found.push(`${where}: shows ${JSON.stringify(shown)}, intended ${JSON.stringify(intended)}`);
      }
    }
  }
  return found;
}

module.exports = { SHOWN_ON_BLANK, emulator, screenMismatches, write };
