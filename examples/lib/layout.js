'use strict';
// Where the panels go for a grid size: two columns on a wide screen (pinned
// to the left and right edges, so the field shows between them), one column
// on a narrow one. Panels are stacked top-down and left out when they do
// not fit; the log takes the height that is left over.

const GAP = 1;
const MAX_PANEL_WIDTH = 48;
const TWO_COLUMNS_FROM = 70;

// [name, height] with height 0 for the panel that stretches (at least
// `STRETCH_MIN`, at most `STRETCH_MAX` rows).
const LEFT = [['clock', 8], ['wide', 6], ['styles', 8]];
const RIGHT = [['bars', 9], ['log', 0], ['traffic', 4]];
const STRETCH_MIN = 5;
const STRETCH_MAX = 14;

function stack(panels, x, w, top, bottom) {
  const placed = [];
  let y = top;
  panels.forEach(([name, height], i) => {
    let h = height;
    if (h === 0) {
      const after = panels.slice(i + 1).reduce((sum, [, later]) => sum + later + GAP, 0);
      h = Math.max(STRETCH_MIN, Math.min(STRETCH_MAX, bottom - y - after));
    }
    if (y + h > bottom) return;
    placed.push({ name, rect: { x, y, w, h } });
    y += h + GAP;
  });
  return placed;
}

// Panels for a grid: rows 0 and height-1 belong to the title and status
// line, and one row of field stays visible under the title and above the
// status line.
function layout(width, height) {
  const top = 2;
  const bottom = height - 2;
  if (width >= TWO_COLUMNS_FROM) {
    const w = Math.min(MAX_PANEL_WIDTH, Math.floor((width - 6) / 2));
    return [...stack(LEFT, 2, w, top, bottom), ...stack(RIGHT, width - 2 - w, w, top, bottom)];
  }
  const w = Math.min(MAX_PANEL_WIDTH, width - 4);
  if (w < 12) return [];
  const order = [LEFT[0], RIGHT[0], RIGHT[1], LEFT[1], LEFT[2], RIGHT[2]];
  return stack(order, 2, w, top, bottom);
}

module.exports = { layout };
