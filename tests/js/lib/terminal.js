'use strict';
// Children that run on a pseudo-terminal of a chosen size, and the bytes a
// TerminalGuard sends. node-pty merges everything the child writes into one
// stream, so children mark known points with writes of their own, straight to
// descriptor 1, and report everything else in a file.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const pty = require('@lydell/node-pty');

const CHILD = path.join(__dirname, '..', 'fixtures', 'guard_child.js');
const ROOT = path.join(__dirname, '..', '..', '..');

// Whether the package entry hands out the JavaScript terminal half (on
// Node's tty) rather than the native one; the children load what this
// process loads.
require(ROOT);
const JS_TERMINAL = require.cache[path.join(ROOT, 'lib', 'terminal', 'index.js')] !== undefined;

const ALT_ON = '\x1b[?1049h';
const ALT_OFF = '\x1b[?1049l';
const CURSOR_HIDDEN = '\x1b[?25l';
const CURSOR_SHOWN = '\x1b[?25h';
const MOUSE_ON = '\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h';
const MOUSE_OFF = '\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l';
const PASTE_ON = '\x1b[?2004h';
const PASTE_OFF = '\x1b[?2004l';
// Where a guard leaves no alternate screen, its way back starts with the
// pen at the default, so that the shell's prompt is not drawn in the
// program's last colours.
const PEN_DEFAULT = '\x1b[0m';

// What a guard sends, by moment.
const bytes = {
  // All of it flushed before the constructor returns.
  entry: (mouse) => ALT_ON + CURSOR_HIDDEN + (mouse ? MOUSE_ON + PASTE_ON : ''),
  mouseOff: (mouse) => (mouse ? PASTE_OFF + MOUSE_OFF : ''),
  screenOff: ALT_OFF + CURSOR_SHOWN,
};
// A whole leave().
bytes.leave = (mouse) => bytes.mouseOff(mouse) + bytes.screenOff;

const mark = (name) => `<${name}>`;

// The terminal settings stty shows (stty -a) in raw mode: keys one byte at
// a time, unechoed, no signals. The native guard turns output processing off
// too; Node's raw mode keeps it on, newline translation included.
const RAW_FLAGS = [
  '-icanon', '-echo', '-isig', '-iexten', '-icrnl', '-ixon', '-istrip', '-brkint',
  ...(JS_TERMINAL ? ['opost', 'onlcr'] : ['-opost']),
];
const sttyFlags = (text) => new Set(text.split(/[\s;]+/));

function quote(arg) {
  return `'${String(arg).replaceAll("'", "'\\''")}'`;
}

// Runs `node <nodeArgs> guard_child.js <scenario> <dir> <args>` in a shell on
// a new pseudo-terminal. The shell saves the terminal settings (stty -g)
// before the child starts and after it has ended, whatever way it ended,
// then prints `then` (as a shell's prompt would follow).
function runScenario(scenario, { args = [], nodeArgs = [], cols = 80, rows = 24, timeout = 30_000, then = '' } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-guard-'));
  const command = [process.execPath, ...nodeArgs, CHILD, scenario, dir, ...args].map(quote).join(' ');
  const script = `stty -g > ${quote(path.join(dir, 'before'))}; ${command}; code=$?; ` +
    `stty -g > ${quote(path.join(dir, 'after'))}; printf '%s' ${quote(then)}; exit $code`;
  const child = pty.spawn('/bin/sh', ['-c', script], { cols, rows, env: process.env });
  let output = '';
  child.onData((data) => {
    output += data;
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      fs.rmSync(dir, { recursive: true, force: true });
      reject(new Error(`${scenario} timed out; output so far ${JSON.stringify(output)}`));
    }, timeout);
    child.onExit(({ exitCode }) => {
      clearTimeout(timer);
      const read = (name) => {
        const file = path.join(dir, name);
        return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : undefined;
      };
      const report = read('report.json');
      const result = {
        output,
        exitCode,
        before: read('before'),
        after: read('after'),
        report: report === undefined ? undefined : JSON.parse(report),
      };
      fs.rmSync(dir, { recursive: true, force: true });
      resolve(result);
    });
  });
}

const count = (text, part) => text.split(part).length - 1;

module.exports = { CHILD, JS_TERMINAL, PEN_DEFAULT, bytes, mark, RAW_FLAGS, sttyFlags, runScenario, count };

// Runs `node -e script` in a new session with no controlling terminal and
// pipes on every standard descriptor, so that no terminal can be found.
function runDetached(script, { env = {} } = {}) {
  const { spawn } = require('node:child_process');
  const child = spawn(process.execPath, ['-e', script], {
    detached: true,
    stdio: ['pipe', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
  child.stdin.end();
  const chunks = { stdout: [], stderr: [] };
  child.stdout.on('data', (chunk) => chunks.stdout.push(chunk));
  child.stderr.on('data', (chunk) => chunks.stderr.push(chunk));
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('close', (code) => {
      resolve({ code, stdout: Buffer.concat(chunks.stdout).toString(), stderr: Buffer.concat(chunks.stderr).toString() });
    });
  });
}

module.exports.runDetached = runDetached;
