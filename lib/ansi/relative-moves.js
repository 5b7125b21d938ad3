'use strict';
// An update drawn for a grid whose first row is at an unknown terminal row:
// every absolute cursor position (CUP) becomes a move up or down from the
// row the cursor is on, and an absolute column. Inline output starts
// wherever the shell left the cursor, so absolute rows mean nothing there.

const MOVES = /\x1b\[(\d*)(?:;(\d*))?([HAB])|\n|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)/g;

// A move from grid row `from` to grid row `to`.
function verticalMove(from, to) {
  if (to < from) return from - to === 1 ? '\x1b[A' : `\x1b[${from - to}A`;
  if (to > from) return to - from === 1 ? '\x1b[B' : `\x1b[${to - from}B`;
  return '';
}

// update: drawn with grid row 0 on terminal row 1; row: the grid row the
// cursor is on before it. Returns the update with relative rows and sets
// relativeMoves.row to the grid row the cursor is on after it.
function relativeMoves(update, row) {
  const text = update.replace(MOVES, (match, first, second, final) => {
    if (match === '\n') {
      row++;
      return match;
    }
    if (final === undefined) return match;
    if (final === 'A' || final === 'B') {
      if (second !== undefined) return match;
      const n = first === '' || first === '0' ? 1 : Number(first);
      row += final === 'A' ? -n : n;
      return match;
    }
    const target = (first === '' || first === '0' ? 1 : Number(first)) - 1;
    const column = second === undefined || second === '' || second === '0' ? 1 : Number(second);
    const move = verticalMove(row, target);
    row = target;
    return `${move}\x1b[${column}G`;
  });
  relativeMoves.row = row;
  return text;
}
relativeMoves.row = 0;

module.exports = { relativeMoves, verticalMove };
