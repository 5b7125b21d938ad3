'use strict';
// Without any terminal, terminalSize() asks the tput first on PATH, and
// both terminal halves (the native one and the JavaScript one on Node's
// tty) read its answers alike: digits wherever they stand, modulo 65536, 0
// as nothing, both runs deciding, a run cut short for its output or its time
// ending the query with its reason.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { INDEX } = require('./lib/native.js');
const { runDetached } = require('./lib/terminal.js');

const NO_TERMINAL = 'No such device or address (os error 6)';

// A tput that logs its calls and runs a shell command for each capability.
function fakeTput(cols, lines) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-tput-'));
  const script = `#!/bin/sh\necho "$1" >> '${dir}/calls'\ncase "$1" in\n  cols) ${cols} ;;\n  lines) ${lines} ;;\nesac\n`;
  fs.writeFileSync(path.join(dir, 'tput'), script, { mode: 0o755 });
  return dir;
}

const SCRIPT = `
  const { terminalSize } = require(${JSON.stringify(INDEX)});
  let outcome;
  try { outcome = terminalSize(); } catch (error) {
    outcome = { message: error.message, code: error.code, plain: Object.getPrototypeOf(error) === Error.prototype };
  }
  process.stderr.write(JSON.stringify(outcome));`;

async function sizeWith(path_, half) {
  const env = { PATH: path_, CELLDELTA_WASM: half === 'javascript' ? '1' : '' };
  const { code, stdout, stderr } = await runDetached(SCRIPT, { env });
  assert.equal(code, 0, stderr);
  assert.equal(stdout, '');
  return JSON.parse(stderr);
}

const failed = (message) => ({ message, code: 'GenericFailure', plain: true });

test('both terminal halves read tput alike', async (t) => {
  // [cols command, lines command, outcome, the calls tput saw]
  const cases = [
    ["printf '80\\n'", "printf '24\\n'", { cols: 80, rows: 24 }, 'cols\nlines\n'],
    ["printf '1,234'", "printf -- '-5'; exit 3", { cols: 1234, rows: 5 }, 'cols\nlines\n'],
    ["printf ' 1 2x3'", 'echo 70000', { cols: 123, rows: 4464 }, 'cols\nlines\n'],
    // Both runs happen even when the first gives nothing.
    ['true', "printf '24\\n'", failed(NO_TERMINAL), 'cols\nlines\n'],
    ["printf '80\\n'", 'echo 65536', failed(NO_TERMINAL), 'cols\nlines\n'],
    ['head -c 5000 /dev/zero', "printf '24\\n'", failed('Cannot tell the terminal size: tput printed more than 4096 bytes'), 'cols\n'],
    ["printf '80\\n'", 'exec sleep 60', failed('Cannot tell the terminal size: tput did not finish within a second'), 'cols\nlines\n'],
  ];
  for (const [cols, lines, outcome, calls] of cases) {
    await t.test(`${cols} / ${lines}`, async () => {
      for (const half of ['native', 'javascript']) {
        const dir = fakeTput(cols, lines);
        try {
          assert.deepEqual(await sizeWith(`${dir}:/usr/bin:/bin`, half), outcome, half);
          assert.equal(fs.readFileSync(path.join(dir, 'calls'), 'utf8'), calls, half);
        } finally {
          fs.rmSync(dir, { recursive: true, force: true });
        }
      }
    });
  }
});

test('with no tput to run, both halves fail with the reason it could not start', async () => {
  for (const half of ['native', 'javascript']) {
    assert.deepEqual(await sizeWith('/nonexistent', half), failed('No such file or directory (os error 2)'), half);
  }
});
