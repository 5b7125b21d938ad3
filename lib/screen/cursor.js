'use strict';
// The terminal cursor as a screen shows it after each frame: where it stands,
// whether it is seen, and its shape (DECSCUSR: CSI Ps SP q).
const SHAPES = Object.freeze({ block: 1, underline: 3, bar: 5 });

const HIDDEN = Object.freeze({ x: 0, y: 0, visible: false, shape: null, blink: false });

function checkCoordinate(value, name) {
  if (!Number.isSafeInteger(value) || value < 0) {
    throw new RangeError(`Screen: cursor.${name} must be an integer >= 0, got ${String(value)}`);
  }
  return value;
}

// A plain, frozen cursor from what a program assigns: null or undefined hide
// it; a missing `visible` means shown, since that is why one sets a place.
function normaliseCursor(value) {
  if (value === null || value === undefined) return HIDDEN;
  if (typeof value !== 'object') throw new TypeError(`Screen: cursor must be an object or null, got ${typeof value}`);
  const { x = 0, y = 0, visible = true, shape = null, blink = false } = value;
  if (typeof visible !== 'boolean') throw new TypeError('Screen: cursor.visible must be a boolean');
  if (typeof blink !== 'boolean') throw new TypeError('Screen: cursor.blink must be a boolean');
  if (shape !== null && !Object.hasOwn(SHAPES, shape)) {
    throw new RangeError(`Screen: cursor.shape must be 'block', 'underline', 'bar' or null, got ${String(shape)}`);
  }
  return Object.freeze({ x: checkCoordinate(x, 'x'), y: checkCoordinate(y, 'y'), visible, shape, blink });
}

// DECSCUSR for a shape: odd parameters blink, the even one after each is steady.
const shapeSequence = (shape, blink) => `\x1b[${SHAPES[shape] + (blink ? 0 : 1)} q`;

// The terminal's own default shape, sent back on leaving when a shape was set.
const DEFAULT_SHAPE = '\x1b[0 q';
const HIDE = '\x1b[?25l';
const SHOW = '\x1b[?25h';

// Places the cursor after a frame: inside the grid (a place outside it is
// held at the last row and column), in its shape, then shown. `shapeSent` is
// the DECSCUSR the terminal has now (null: its default), so an unchanged
// shape costs nothing.
function cursorAfterFrame(cursor, width, height, shapeSent) {
  if (!cursor.visible || width === 0 || height === 0) return { bytes: '', shapeSent };
  const row = Math.min(cursor.y, height - 1) + 1;
  const column = Math.min(cursor.x, width - 1) + 1;
  const shape = cursor.shape === null ? null : shapeSequence(cursor.shape, cursor.blink);
  const shapeBytes = shape === shapeSent ? '' : (shape ?? DEFAULT_SHAPE);
  return { bytes: `\x1b[${row};${column}H${shapeBytes}${SHOW}`, shapeSent: shape };
}

module.exports = { HIDDEN, normaliseCursor, cursorAfterFrame, shapeSequence, DEFAULT_SHAPE, HIDE, SHOW };
