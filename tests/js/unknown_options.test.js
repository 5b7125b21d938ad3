'use strict';
// Every options object refuses a name it does not know, in one form, before
// anything is done; and cells of one layout never reach a renderer of the
// other, where they would be drawn two cells for one.
const test = require('node:test');
const assert = require('node:assert/strict');
const { PassThrough } = require('node:stream');
const { Renderer } = require('celldelta');
const { CellBuffer } = require('celldelta/cells');
const { InputDecoder, readInput, queryTerminal } = require('celldelta/input');
const { Screen } = require('celldelta/screen');

const unknown = (owner, name) => ({ name: 'TypeError', code: 'InvalidArg', message: `${owner} has no option "${name}"` });

test('an unknown option name is a TypeError that names it', () => {
  const input = new PassThrough();
  const reader = readInput(input, () => {});
  // [what, call, owner, the name refused]
  const CASES = [
    ['Renderer', () => new Renderer(4, 1, { layuot: 'rgb' }), 'Renderer', 'layuot'],
    ['Renderer, among known ones', () => new Renderer(4, 1, { compact: true, fullwidth: true }), 'Renderer', 'fullwidth'],
    ['Renderer, a long name cut', () => new Renderer(4, 1, { ['x'.repeat(100)]: 1 }), 'Renderer', `${'x'.repeat(40)}...`],
    ['CellBuffer', () => new CellBuffer(4, 1, { layout: 'rgb', renderr: null }), 'CellBuffer', 'renderr'],
    ['Screen, before the terminal is touched', () => new Screen({ fullScreen: true }), 'Screen', 'fullScreen'],
    ['readInput', () => readInput(input, () => {}, { escapeTimout: 5 }), 'readInput', 'escapeTimout'],
    ['InputDecoder', () => new InputDecoder({ maxPaste: 5 }), 'InputDecoder', 'maxPaste'],
    ['queryTerminal', () => queryTerminal({ input, output: input, timeuot: 5 }), 'queryTerminal', 'timeuot'],
    ["a reader's queryTerminal", () => reader.queryTerminal({ input }), 'queryTerminal', 'input'],
  ];
  for (const [what, call, owner, name] of CASES) assert.throws(call, unknown(owner, name), what);
  reader();
  // Known names, also undefined, are still taken.
  assert.equal(new Renderer(4, 1, { layout: 'rgb', colors: undefined, synchronized: false, compact: true, fullWidth: true }).layout, 'rgb');
  assert.equal(new CellBuffer(4, 1, { layout: 'basic', renderer: undefined }).layout, 'basic');
});

test('cells of one layout given to a renderer of the other are a TypeError naming both', () => {
  const basic = new Renderer(4, 1);
  const rgb = new Renderer(4, 1, { layout: 'rgb' });
  const CASES = [
    ['an rgb buffer, basic renderer', () => basic.renderDiff(new CellBuffer(4, 1, { layout: 'rgb' })),
      'The cell buffer has the rgb layout but the Renderer has the basic layout'],
    ['a basic buffer, rgb renderer', () => rgb.render(new CellBuffer(4, 1)),
      'The cell buffer has the basic layout but the Renderer has the rgb layout'],
    ["a basic buffer's cells, rgb renderer", () => rgb.renderDiff(new CellBuffer(4, 1).cells),
      'The cells are 8 elements, a frame of the basic layout, but the Renderer has the rgb layout (16 elements)'],
  ];
  for (const [what, call, message] of CASES) assert.throws(call, { name: 'TypeError', code: 'InvalidArg', message }, what);
  // Nothing was counted as drawn: the first good frame is drawn whole.
  const frame = new CellBuffer(4, 1);
  frame.put(0, 0, 'ab');
  assert.match(basic.renderDiff(frame), /ab/);
});
