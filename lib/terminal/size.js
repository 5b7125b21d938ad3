'use strict';
// How many columns and rows the terminal has: asked of the terminal first,
// and of the program "tput" when there is no terminal to ask.
const { genericFailure, OsError, osErrorNamed, osErrorOf } = require('./errors.js');
const { kernelWindowSize } = require('./tty.js');

// Whatever tput is first on PATH gets this much room and time before it is
// killed, so that a broken or hostile one can neither grow memory nor hang
// the caller.
const TPUT_OUTPUT_LIMIT = 4096;
const TPUT_TIME_LIMIT_MS = 1000;
const TOO_MUCH_OUTPUT = 'Cannot tell the terminal size: tput printed more than 4096 bytes';
const TOO_SLOW = 'Cannot tell the terminal size: tput did not finish within a second';

// Every decimal digit anywhere in the text, accumulated modulo 65536; all
// other bytes are skipped. A result of 0 counts as no number.
function parseTputDigits(bytes) {
  let value = 0;
  for (const byte of bytes) {
    if (byte >= 0x30 && byte <= 0x39) value = (value * 10 + (byte - 0x30)) % 65536;
  }
  return value === 0 ? null : value;
}

// { value } (null when it gives no number), { unstarted } with the reason
// it could not run, or { fault } when it had to be cut short.
function tputValue(name) {
  // Loaded here, for the rare terminal whose size only tput knows.
  const { spawnSync } = require('node:child_process');
  const run = spawnSync('tput', [name], {
    stdio: ['ignore', 'pipe', 'ignore'],
    maxBuffer: TPUT_OUTPUT_LIMIT,
    timeout: TPUT_TIME_LIMIT_MS,
    killSignal: 'SIGKILL',
    windowsHide: true,
  });
  if (run.error?.code === 'ENOBUFS') return { fault: TOO_MUCH_OUTPUT };
  if (run.error?.code === 'ETIMEDOUT') return { fault: TOO_SLOW };
  if (run.error) return { unstarted: osErrorOf(run.error) };
  return { value: parseTputDigits(run.stdout) };
}

// { cols, rows } or an OsError. Both tput runs happen even when the first
// gives nothing. The native query reports whatever errno holds by then: the
// reason tput could not start, else the reason no terminal could be opened.
function queryTerminalSize() {
  const kernel = kernelWindowSize();
  if (kernel.size) return { cols: kernel.size[0], rows: kernel.size[1] };
  let why = kernel.error ?? osErrorNamed('ENOTTY');
  const values = [];
  for (const name of ['cols', 'lines']) {
    const run = tputValue(name);
    if (run.fault) return new OsError(null, 0, run.fault);
    if (run.unstarted) why = run.unstarted;
    values.push(run.value ?? null);
  }
  const [cols, rows] = values;
  if (cols !== null && rows !== null) return { cols, rows };
  return why;
}

// A new plain object with the data properties cols, then rows.
function currentSizeObject() {
  const size = queryTerminalSize();
  if (size instanceof OsError) throw genericFailure(size.displayText());
  return { cols: size.cols, rows: size.rows };
}

module.exports = { currentSizeObject, parseTputDigits };
