'use strict';
// readInput through a real pseudo-terminal: a child in raw mode with a
// TerminalGuard(true) receives keys, mouse reports and a paste written into
// the terminal, the Escape key after the quiet time, and exits on its own
// once it stops reading.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const pty = require('@lydell/node-pty');

const CHILD = path.join(__dirname, 'fixtures', 'input_child.js');

const key = (name, mods, sequence) => ({
  type: 'key', key: name, ctrl: mods.includes('ctrl'), alt: mods.includes('alt'), shift: mods.includes('shift'), sequence,
  super: false, hyper: false, meta: false, capsLock: false, numLock: false, action: 'press',
});
const mouse = (action, button, x, y) => ({ type: 'mouse', action, button, x, y, ctrl: false, alt: false, shift: false });

test('a child with a TerminalGuard and readInput gets keys, mouse reports and a paste from its terminal', { timeout: 30_000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-input-'));
  const report = path.join(dir, 'events.json');
  const child = pty.spawn(process.execPath, [CHILD, report], { cols: 80, rows: 24, env: process.env });
  let output = '';
  const waiters = [];
  child.onData((data) => {
    output += data;
    for (const w of waiters.splice(0)) w();
  });
  const exited = new Promise((resolve) => child.onExit(resolve));
  const waitFor = async (mark) => {
    const deadline = Date.now() + 15_000;
    while (!output.includes(mark)) {
      assert.ok(Date.now() < deadline, `no ${mark} from the child; it wrote ${JSON.stringify(output)}`);
      await new Promise((resolve) => {
        waiters.push(resolve);
        setTimeout(resolve, 100);
      });
    }
  };
  try {
    await waitFor('<ready>');
    child.write('aé\x1b[1;5A\x1bOP\x03\r');
    child.write('\x1b[<0;12;6M\x1b[<32;13;6M\x1b[<0;13;6m\x1b[<65;1;1M');
    child.write('\x1b[200~pasted q\x1b[A\x03\r\x1b[201~');
    child.write('\x1b');
    await waitFor('<key escape>');
    child.write('\x04');
    const { exitCode } = await exited;
    assert.equal(exitCode, 0, `the child failed; it wrote ${JSON.stringify(output)}`);
    assert.deepEqual(JSON.parse(fs.readFileSync(report, 'utf8')), [
      key('a', '', 'a'),
      key('é', '', 'é'),
      key('up', 'ctrl', '\x1b[1;5A'),
      key('f1', '', '\x1bOP'),
      key('c', 'ctrl', '\x03'),
      key('enter', '', '\r'),
      mouse('press', 'left', 11, 5),
      mouse('drag', 'left', 12, 5),
      mouse('release', 'left', 12, 5),
      mouse('wheel', 'down', 0, 0),
      { type: 'paste', text: 'pasted q\x1b[A\x03\r' },
      key('escape', '', '\x1b'),
      key('d', 'ctrl', '\x04'),
    ]);
    assert.ok(output.includes('\x1b[?2004h') && output.includes('\x1b[?1006h'), 'the guard turned on paste and mouse reports');
  } finally {
    child.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
