'use strict';
// The writer for a Windows console: chosen only on win32 for a terminal,
// it writes through the tty stream, each piece whole, in order with the
// program's own writes, and a copy of what it was given.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const pty = require('@lydell/node-pty');
const { consoleWriter } = require('../../lib/loader/win32-output.js');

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
