'use strict';
// A fixed run of frames on which the compact encoder moves down by newlines:
// rows shifted up (scrolls, with fullWidth), and changes in the first column
// of rows below the cursor.
const WIDTH = 12;
const HEIGHT = 6;
const RENDERERS = [{ compact: true }, { compact: true, fullWidth: true }];
const FRAMES = 120;

function frames() {
  let seed = 7;
  const next = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 16) % n;
  };
  let rows = Array.from({ length: HEIGHT }, () => ' '.repeat(WIDTH));
  const made = [];
  for (let frame = 0; frame < FRAMES; frame++) {
    if (next(4) === 0) {
      rows = [...rows.slice(1), Array.from({ length: WIDTH }, () => 'ab. '[next(4)]).join('')];
    } else {
      for (let change = next(5); change >= 0; change--) {
        const y = next(HEIGHT);
        const x = next(3) === 0 ? 0 : next(WIDTH);
        rows[y] = rows[y].slice(0, x) + 'xyz '[next(4)] + rows[y].slice(x + 1);
      }
    }
    const cells = new Uint32Array(2 * WIDTH * HEIGHT);
    rows.forEach((row, y) => {
      for (let x = 0; x < WIDTH; x++) {
        cells[2 * (y * WIDTH + x)] = row.charCodeAt(x);
        // Default colours, and underline on every third column.
        cells[2 * (y * WIDTH + x) + 1] = 0xffff | (x % 3 === 0 ? 1 << 19 : 0);
      }
    });
    made.push(cells);
  }
  return made;
}

module.exports = { WIDTH, HEIGHT, RENDERERS, frames };
