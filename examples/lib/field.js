'use strict';
// The animated background: a slow plasma of overlapping waves, quantised to
// a ramp of 256-colour palette entries. Quantising is what keeps the updates
// small: from one frame to the next only the cells on the edges between two
// colour bands change, not the whole screen.

// Deep blue through violet and magenta to orange and gold, all from the
// 6×6×6 colour cube (palette entries 16–231).
const RAMP = [17, 18, 19, 20, 55, 56, 92, 128, 164, 200, 199, 198, 203, 209, 215, 221, 227, 228];
const SHADES = [' ', '·'];
// Colour band n: ramp entry n + 1 on entry n.
const BANDS = RAMP.slice(1).map((fg, level) => ({ fg, bg: RAMP[level] }));
// How fast the waves move: slow enough that few cells change per frame.
const SPEED = 0.5;

// A click sends a ring outwards from where it landed, fading in a second.
const RIPPLE_SECONDS = 1.5;

function rippleAt(ripple, x, y, t) {
  if (!ripple) return 0;
  const age = t - ripple.t;
  if (age < 0 || age > RIPPLE_SECONDS) return 0;
  const distance = Math.hypot(x - ripple.x, 2 * (y - ripple.y));
  const front = distance - age * 40;
  return Math.abs(front) < 3 ? (1 - age / RIPPLE_SECONDS) * Math.cos(front) : 0;
}

function plasma(x, y, t, cx, cy) {
  const a = Math.sin(x * 0.09 + t * 0.7);
  const b = Math.sin(y * 0.23 - t * 0.5);
  const c = Math.sin(x * 0.05 + y * 0.11 + t * 0.3);
  const d = Math.sin(Math.hypot(x - cx, 2 * (y - cy)) * 0.11 - t * 0.9);
  return (a + b + c + d) / 4;
}

// Fills rows [top, bottom) of the canvas for time t in seconds.
function drawField(canvas, top, bottom, t, ripple) {
  const cx = canvas.width / 2 + Math.sin(t * SPEED * 0.2) * canvas.width * 0.3;
  const cy = (top + bottom) / 2;
  const levels = RAMP.length - 1;
  for (let y = Math.max(0, top); y < Math.min(canvas.height, bottom); y++) {
    for (let x = 0; x < canvas.width; x++) {
      const v = Math.max(-1, Math.min(1, plasma(x, y, t * SPEED, cx, cy) + rippleAt(ripple, x, y, t)));
      const scaled = ((v + 1) / 2) * levels;
      const level = Math.min(levels - 1, Math.floor(scaled));
      const shade = Math.min(SHADES.length - 1, Math.floor((scaled - level) * SHADES.length));
      canvas.put(x, y, SHADES[shade], BANDS[level]);
    }
  }
}

module.exports = { drawField };
