'use strict';
// Argument checks shared by celldelta/cells, with the messages it gives.

function describe(value) {
  if (typeof value === 'string') return JSON.stringify(value.length > 20 ? `${value.slice(0, 20)}...` : value);
  if (typeof value === 'number' || typeof value === 'boolean' || value == null) return String(value);
  return typeof value;
}

function checkInteger(value, name) {
  if (!Number.isInteger(value)) throw new TypeError(`${name} must be an integer, got ${describe(value)}`);
  return value;
}

function checkSide(value, name) {
  checkInteger(value, name);
  if (value < 0 || value > 0xffff) throw new RangeError(`${name} must be from 0 to 65535, got ${value}`);
  return value;
}

function checkText(value, name) {
  if (typeof value !== 'string') throw new TypeError(`${name} must be a string, got ${describe(value)}`);
  return value;
}

// A 32-bit word: every bit of a cell's words counts, so any is taken.
function checkWord(value, name, what) {
  if (!Number.isInteger(value) || value < 0 || value > 0xffffffff) {
    throw new TypeError(`${name} must be ${what} (an integer from 0 to 0xFFFFFFFF), got ${describe(value)}`);
  }
  return value >>> 0;
}

module.exports = { checkInteger, checkSide, checkText, checkWord, describe };
