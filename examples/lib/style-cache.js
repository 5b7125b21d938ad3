'use strict';
// The buffer resolves a style object once and then knows it by identity, so
// a style that depends on a value (a colour chosen per cell) is made once per
// value and handed out again, never made anew for each cell.

function styleCache(make) {
  const made = new Map();
  return (key) => {
    let style = made.get(key);
    if (style === undefined) {
      style = Object.freeze(make(key));
      made.set(key, style);
    }
    return style;
  };
}

module.exports = { styleCache };
