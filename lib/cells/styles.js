'use strict';
// Style objects, { fg, bg, bold, ..., underline, link }, into the words a
// cell holds: one style word in the basic layout, a style word and two
// colour words in the rgb layout.
const { describe } = require('./arguments.js');
const { basicColorByte, colorWord } = require('./colors.js');

const Attr = Object.freeze({
  bold: 1 << 16,
  faint: 1 << 17,
  italic: 1 << 18,
  underline: 1 << 19,
  blink: 1 << 20,
  inverse: 1 << 21,
  hidden: 1 << 22,
  crossedOut: 1 << 23,
});

const ATTRIBUTE_NAMES = Object.keys(Attr);

// Underline styles, in bits 24-26 of an rgb style word.
const UNDERLINES = new Map([['single', 0], ['double', 1], ['curly', 2], ['dotted', 3], ['dashed', 4]]);
const UNDERLINE_SHIFT = 24;

function checkOptions(options, known) {
  if (options === null || typeof options !== 'object') throw new TypeError(`style takes an object, got ${describe(options)}`);
  let count = 0;
  for (const name in options) {
    if (options[name] === undefined) continue;
    if (!known.has(name)) throw new TypeError(`style has no option ${JSON.stringify(name)}`);
    count += 1;
  }
  return count;
}

const BASIC_OPTIONS = new Set(['fg', 'bg', ...ATTRIBUTE_NAMES]);

// Cheap enough for a loop over cells: the options are read by name, and
// counted against what for...in finds to catch options given in a way the
// reads cannot see.
function basicStyle(options = {}) {
  const count = checkOptions(options, BASIC_OPTIONS);
  let word = basicColorByte(options.fg, 'fg') | (basicColorByte(options.bg, 'bg') << 8);
  let given = (options.fg !== undefined) + (options.bg !== undefined);
  for (let bit = 0; bit < ATTRIBUTE_NAMES.length; bit++) {
    const on = options[ATTRIBUTE_NAMES[bit]];
    if (on === undefined) continue;
    given += 1;
    if (on) word |= 1 << (16 + bit);
  }
  if (count !== given) throw new TypeError('style takes its options as enumerable properties');
  return word >>> 0;
}

const RGB_OPTIONS = new Set([...BASIC_OPTIONS, 'link']);

function underlineBits(value) {
  if (value === undefined || value === false) return 0;
  if (value === true) return Attr.underline;
  const kind = UNDERLINES.get(value);
  if (kind === undefined) {
    throw new TypeError(`underline must be true, false or one of ${[...UNDERLINES.keys()].map((k) => `'${k}'`).join(', ')}, got ${describe(value)}`);
  }
  return Attr.underline | (kind << UNDERLINE_SHIFT);
}

// An rgb style object as its three words, frozen. `hyperlink` turns a link
// URI into its id.
function rgbStyle(options, hyperlink) {
  const count = checkOptions(options, RGB_OPTIONS);
  const fg = options.fg === undefined ? 0 : colorWord(options.fg, 'fg');
  const bg = options.bg === undefined ? 0 : colorWord(options.bg, 'bg');
  let style = underlineBits(options.underline);
  let given = (options.fg !== undefined) + (options.bg !== undefined) + (options.underline !== undefined);
  for (let bit = 0; bit < ATTRIBUTE_NAMES.length; bit++) {
    const name = ATTRIBUTE_NAMES[bit];
    const on = options[name];
    if (on === undefined || name === 'underline') continue;
    if (typeof on !== 'boolean') throw new TypeError(`${name} must be true or false, got ${describe(on)}`);
    given += 1;
    if (on) style |= 1 << (16 + bit);
  }
  if (options.link !== undefined) {
    if (typeof options.link !== 'string') throw new TypeError(`link must be a URI string, got ${describe(options.link)}`);
    style |= hyperlink(options.link);
    given += 1;
  }
  if (count !== given) throw new TypeError('style takes its options as enumerable properties');
  return Object.freeze({ style: style >>> 0, fg, bg });
}

module.exports = { Attr, UNDERLINES, UNDERLINE_SHIFT, basicStyle, rgbStyle };
