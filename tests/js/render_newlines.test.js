'use strict';
// Node's own raw mode keeps output processing on, so a newline reaches the
// terminal as carriage return and newline (ONLCR); the native guard's raw
// mode sends it as it is. The encoders send a bare newline only from the
// first column to the first column, where the carriage return changes
// nothing: every frame must land the same either way.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const pty = require('@lydell/node-pty');
const { Renderer } = require('./lib/native.js');
const { emulator, screenMismatches, write } = require('./lib/screen.js');
const { WIDTH, HEIGHT, RENDERERS, frames } = require('./lib/newline_frames.js');

const CHILD = path.join(__dirname, 'fixtures', 'newline_child.js');
const BARE_NEWLINE = /(?<!\r)\n/g;

function runChild(mode) {
  const child = pty.spawn(process.execPath, [CHILD, mode], { cols: WIDTH, rows: HEIGHT, env: process.env });
  let output = '';
  child.onData((data) => {
    output += data;
    if (output.endsWith('<done>')) child.write('q');
  });
  return new Promise((resolve) => child.onExit(({ exitCode }) => resolve({ exitCode, output })));
}

// What the emulator shows at each frame's mark: mismatches with the frame,
// the screen's text and the cursor.
async function screensAt(output) {
  const term = emulator({ cols: WIDTH, rows: HEIGHT });
  const seen = [];
  const all = frames();
  let from = 0;
  for (let run = 0; run < RENDERERS.length; run++) {
    for (let index = 0; index < all.length; index++) {
      const mark = `\x1b[s<${run}.${index}>\x1b[u`;
      const at = output.indexOf(mark, from);
      assert.ok(at >= 0, `no mark after frame ${index} of run ${run}`);
      await write(term, output.slice(from, at));
      from = at + mark.length;
      const buffer = term.buffer.active;
      seen.push({
        mismatches: screenMismatches(term, { cells: all[index], width: WIDTH, height: HEIGHT, erasedBlanks: true }),
        cursor: [buffer.cursorX, buffer.cursorY],
      });
    }
  }
  term.dispose();
  return seen;
}

test('compact updates land the same with and without newline translation', async () => {
  // The frames do move down by bare newlines, or this would prove nothing.
  for (const options of RENDERERS) {
    const renderer = new Renderer(WIDTH, HEIGHT, options);
    const bare = frames().reduce((sum, cells) => sum + (renderer.renderDiff(cells).match(BARE_NEWLINE) ?? []).length, 0);
    assert.ok(bare > 0, `${JSON.stringify(options)} sends bare newlines`);
  }
  const translated = await runChild('onlcr');
  const untranslated = await runChild('no-opost');
  assert.deepEqual([translated.exitCode, untranslated.exitCode], [0, 0], untranslated.output);
  assert.equal(translated.output.match(BARE_NEWLINE), null, 'the terminal translated every newline');
  assert.ok(untranslated.output.match(BARE_NEWLINE).length > 0, 'the terminal passed newlines on as they are');

  const withCr = await screensAt(translated.output);
  const without = await screensAt(untranslated.output);
  for (let i = 0; i < withCr.length; i++) {
    assert.deepEqual(withCr[i].mismatches, [], `frame ${i} with newline translation`);
    assert.deepEqual(without[i].mismatches, [], `frame ${i} without newline translation`);
  }
  assert.deepEqual(withCr.map((seen) => seen.cursor), without.map((seen) => seen.cursor), 'the cursor ends each frame in the same place');
});
