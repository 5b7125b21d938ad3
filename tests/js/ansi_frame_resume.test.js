'use strict';
// Frames redrawn from the top of the screen whose text begins as the one
// before: the writer's model resumes where the common text ends instead of
// parsing it again. After every frame it must hold exactly what a model that
// parses each frame whole holds: every row, the cursor, the pen and where the
// frame is.
const test = require('node:test');
const assert = require('node:assert/strict');
const { ScreenModel } = require('../../lib/ansi/screen-model.js');
const { CellBuffer } = require('../../lib/cells/index.js');

const COLUMNS = 40;
const ROWS = 10;

// A model that never resumes: each frame is parsed whole.
class WholeModel extends ScreenModel {
  endFrame(shift, maxRow) {
    super.endFrame(shift, maxRow);
    this.record = null;
  }
}

function models() {
  const createBuffer = (w, h) => new CellBuffer(w, h, { layout: 'rgb' });
  const resumed = new ScreenModel({ width: COLUMNS, rows: ROWS, createBuffer });
  let resumes = 0;
  const resume = resumed.resume;
  resumed.resume = function (...args) {
    resumes++;
    return resume.apply(this, args);
  };
  return { resumed, whole: new WholeModel({ width: COLUMNS, rows: ROWS, createBuffer }), resumes: () => resumes };
}

function stateOf(model) {
  const { main } = model;
  return {
    x: model.x, y: model.y, height: model.height, frameTop: model.frameTop, first: main.first,
    pen: { ...model.pen }, saved: model.saved, fillBg: main.fillBg,
    rows: Array.from(main.view(main.first, Math.max(model.height, main.first + 1))),
  };
}

const line = (k, tag = '') => `\x1b[1m${k % 2 ? 'assistant' : 'you'}\x1b[22m: message ${k} ${tag}`.padEnd(30, '.');
const lines = (n, change = {}) => Array.from({ length: n }, (_, k) => change[k] ?? line(k));
// Ink's redraw of a frame taller than the screen, in its three writes.
const redraw = (body, after = '') => ['\x1b[?2026h', `\x1b[1;1H\x1b[J${body.join('\n')}${after}`, '\x1b[?2026l'];

// Each case: the frames after a first frame of 30 lines, each the writes of one frame.
const CASES = [
  ['the last line changes (a spinner)', [0, 1, 2, 3].map((s) => redraw(lines(30, { 29: `${'-\\|/'[s]} thinking` })))],
  ['a line in the middle changes', [3, 15, 15, 22].map((k) => redraw(lines(30, { [k]: `changed ${k}` })))],
  ['the frame shrinks, then grows again', [30, 27, 27, 33, 34].map((n) => redraw(lines(n)))],
  ['the text after the body moves up and writes over rows of the common text', [5, 12, 25].map((up) => redraw(lines(30), `\x1b[${up}AX\x1b[${up}B`))],
  ['the cursor saved after the common text', [0, 1, 2].map((s) => redraw(lines(30, { 29: `step ${s}` }), '\x1b7'))],
  ['the cursor saved in the common text and restored after it', [0, 1, 2].map((s) => redraw(['\x1b7', ...lines(30, { 29: `step ${s}` })], '\x1b8Y'))],
  ['the screen erased whole after the body', [0, 1].map((s) => redraw(lines(30, { 29: `step ${s}` }), '\x1b[2Jafter'))],
  ['coloured backgrounds erased to the end of rows, and wide text', [0, 1, 2, 3].map((s) => redraw(lines(30, {
    4: '\x1b[44mblue\x1b[K\x1b[49m', 9: '漢字の行', 29: `\x1b[41m${s}\x1b[K`,
  })))],
  ['the body split across writes anywhere', [7, 400, 401, 900].map((at) => {
    const [open, body, close] = redraw(lines(30, { 29: `cut at ${at}` }));
    return [open, body.slice(0, at), body.slice(at), close];
  })],
  ['a frame that is not a redraw in between', [redraw(lines(30)), ['\x1b[3Aplain'], redraw(lines(30, { 29: 'x' })), redraw(lines(30, { 29: 'y' }))]],
];

test('a resumed redraw holds what the frame parsed whole holds', () => {
  for (const [name, frames] of CASES) {
    const { resumed, whole, resumes } = models();
    const feed = (writes) => {
      for (const model of [resumed, whole]) {
        for (const text of writes) model.feed(text);
        model.settle();
      }
    };
    feed([lines(30).join('\n')]);
    feed(redraw(lines(30)));
    feed(redraw(lines(30)));
    frames.forEach((writes, k) => {
      feed(writes);
      assert.deepEqual(stateOf(resumed), stateOf(whole), `${name}: frame ${k}`);
    });
    // A restore to a row of the common text leaves nothing to resume from.
    if (!name.includes('restored')) assert.ok(resumes() > 0, `${name}: resumed`);
  }
});
