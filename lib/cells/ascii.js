'use strict';
// Two words of a cell as one double, so that writing them is one store.
// Two words whose bits would make a NaN (which may not keep its bits) have
// none: callers write such words one by one.

// Cells for printable ASCII in one style: [code point, style] as doubles.
const asciiTables = new Map();

function asciiTable(st) {
  let table = asciiTables.get(st);
  if (table === undefined) {
    if (((st >>> 20) & 0x7ff) === 0x7ff) return null;
    if (asciiTables.size >= 64) asciiTables.clear();
    table = new Float64Array(0x80);
    const words = new Uint32Array(table.buffer);
    for (let c = 0x20; c < 0x7f; c++) {
      words[2 * c] = c;
      words[2 * c + 1] = st;
    }
    asciiTables.set(st, table);
  }
  return table;
}

const pair = new Float64Array(1);
const pairWords = new Uint32Array(pair.buffer);

// The double whose bits are low then high (little-endian), or NaN when
// those bits make one.
function wordPair(low, high) {
  if (((high >>> 20) & 0x7ff) === 0x7ff) return NaN;
  pairWords[0] = low;
  pairWords[1] = high;
  return pair[0];
}

module.exports = { asciiTable, wordPair };
