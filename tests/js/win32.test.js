'use strict';
// What the package does on win32, shown on Linux: the writer for a Windows
// console (chosen only for a terminal, it writes through the tty stream,
// each piece whole, in order with the program's own writes, and a copy of
// what it was given), and Renderers made for a Windows console unless their
// options say otherwise.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const pty = require('@lydell/node-pty');
const { consoleWriter } = require('../../lib/loader/win32-output.js');
const { forPlatform } = require('../../lib/loader/win32-renderer.js');
const native = require('./lib/native.js');

const MODULE = path.resolve(__dirname, '..', '..', 'lib', 'loader', 'win32-output.js');

test('on a terminal it writes through the stream, in order, the bytes as they were when given', async () => {
  // The child's standard output is a pseudo-terminal: a real tty stream.
  const script = `
    const { consoleWriter } = require(${JSON.stringify(MODULE)});
    const write = consoleWriter({ platform: 'win32' });
    const memory = new Uint8Array(64);
    const text = Buffer.from('é中\\u{1F600}');
    memory.set(text, 8);
    process.stdout.write('[');
    const taken = write(memory.subarray(8, 8 + text.length));
    memory.fill(0x21);  // the next update, over the same memory
    process.stdout.write('|');
    const more = write('\\x1b[1;1Hx');
    process.stdout.write(']' + taken + ',' + more);
  `;
  const child = pty.spawn(process.execPath, ['-e', script], { cols: 40, rows: 4, env: process.env });
  let output = '';
  child.onData((data) => { output += data; });
  const exit = await new Promise((resolve) => child.onExit(resolve));
  assert.equal(exit.exitCode, 0, output);
  assert.equal(output, '[é中\u{1F600}|\x1b[1;1Hx]9,7');
});

test('nowhere else: not off Windows, not for a pipe or a file, and off Windows process.stdout is not touched', () => {
  const tty = { isTTY: true, write() {} };
  assert.equal(consoleWriter({ platform: 'linux', stream: tty }), null);
  assert.equal(consoleWriter({ platform: 'darwin', stream: tty }), null);
  assert.equal(consoleWriter({ platform: 'win32', stream: { isTTY: false, write() {} } }), null);
  assert.equal(consoleWriter({ platform: 'win32', stream: null }), null);
  // A console stream that is gone or throws takes nothing, and throws nothing.
  const gone = consoleWriter({ platform: 'win32', stream: { isTTY: true, destroyed: true, write() { throw new Error('written'); } } });
  assert.equal(gone(new Uint8Array(3)), 0);
  const refusing = consoleWriter({ platform: 'win32', stream: { isTTY: true, write() { throw new Error('refused'); } } });
  assert.equal(refusing('abc'), 0);
  const script = `
    const { consoleWriter } = require(${JSON.stringify(MODULE)});
    Object.defineProperty(process, 'stdout', { get() { throw new Error('process.stdout touched'); } });
    if (consoleWriter({ platform: 'linux' }) !== null) throw new Error('a writer off Windows');
    require('node:fs').writeSync(1, 'untouched');
  `;
  const off = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' });
  assert.equal(off.status, 0, off.stderr);
  assert.equal(off.stdout, 'untouched');
  const piped = spawnSync(process.execPath, ['-e', `
    const { consoleWriter } = require(${JSON.stringify(MODULE)});
    process.stdout.write(String(consoleWriter({ platform: 'win32' })));
  `], { encoding: 'utf8' });
  assert.equal(piped.stdout, 'null', piped.stderr);
});

test('on win32 a Renderer is made for a Windows console unless its options say otherwise', () => {
  const exports = { terminalSize: native.terminalSize, Renderer: native.Renderer, TerminalGuard: native.TerminalGuard };
  assert.equal(forPlatform(exports, 'linux'), exports);
  const win32 = forPlatform(exports, 'win32');
  assert.deepEqual(Object.keys(win32), Object.keys(exports));
  assert.equal(win32.TerminalGuard, exports.TerminalGuard);
  const { Renderer } = win32;
  // A 2 x 1 grid: its last cell is the corner.
  const cells = new Uint32Array([0x61, 0xffff, 0x62, 0xffff]);
  const draw = (renderer) => renderer.renderDiff(cells);
  const made = new Renderer(2, 1);
  assert.ok(made instanceof native.Renderer && made instanceof Renderer);
  assert.equal(Renderer.name, native.Renderer.name);
  assert.equal(draw(made), draw(new native.Renderer(2, 1, { windowsConsole: true })));
  assert.match(draw(new Renderer(2, 1)), /\x1b\[\?7l/);
  assert.equal(draw(new Renderer(2, 1, { windowsConsole: false })), draw(new native.Renderer(2, 1)));
  assert.equal(draw(new Renderer(2, 1, { compact: true, windowsConsole: undefined })),
    draw(new native.Renderer(2, 1, { compact: true, windowsConsole: true })));
  // The options are read by the module as before: each once, in its order.
  const reads = [];
  const options = new Proxy({ compact: true }, { get(target, key) { reads.push(key); return target[key]; } });
  new Renderer(2, 1, options);
  const plainReads = [];
  new native.Renderer(2, 1, new Proxy({ compact: true, windowsConsole: true }, { get(target, key) { plainReads.push(key); return target[key]; } }));
  assert.deepEqual(reads, plainReads);
  for (const bad of ['rgb', 7, null]) {
    const error = (make) => { try { make(); } catch (e) { return [e.name, e.code, e.message]; } return null; };
    assert.deepEqual(error(() => new Renderer(2, 1, bad)), error(() => new native.Renderer(2, 1, bad)), String(bad));
  }
  assert.throws(() => new Renderer(2), (e) => e.message === (() => { try { new native.Renderer(2); } catch (n) { return n.message; } })());
  class Mine extends Renderer {}
  const mine = new Mine(2, 1);
  assert.ok(mine instanceof Mine && mine instanceof native.Renderer);
  assert.match(draw(mine), /\x1b\[\?7l/);
});
