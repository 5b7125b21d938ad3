'use strict';
// Interactive shells with job control for the screen's tests: bash on a
// pseudo-terminal read by @xterm/headless, and bash in a tmux pane on a
// server of its own. Both take keys as bytes and show their screen.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const pty = require('@lydell/node-pty');
const { emulator, write } = require('./screen.js');
const { sleep, WAIT_MS } = require('./pty_session.js');

const PROMPT = 'job-shell$ ';
const SHELL = ['bash', '--norc', '--noprofile', '-i'];
const HAS_TMUX = spawnSync('tmux', ['-V']).status === 0;

async function waitFor(what, check, show) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}; the terminal shows:\n${show()}`);
    await sleep(20);
  }
}

// An interactive shell on a pseudo-terminal, read by @xterm/headless.
class PtyShell {
  constructor(dir) {
    this.term = emulator({ cols: 50, rows: 12 });
    this.term.options.scrollback = 1000;
    this.output = '';
    this.child = pty.spawn(SHELL[0], SHELL.slice(1), {
      cols: 50, rows: 12, cwd: dir, env: { ...process.env, PS1: PROMPT, TERM: 'xterm-256color' },
    });
    this.child.onData((data) => {
      this.output += data;
      this.term.write(data);
    });
  }

  type(text) {
    this.child.write(text);
  }

  async screen() {
    await write(this.term, '');
    const buffer = this.term.buffer.active;
    const lines = Array.from({ length: this.term.rows }, (_, y) => buffer.getLine(buffer.baseY + y).translateToString(true));
    return { alternate: buffer.type === 'alternate', text: lines.join('\n') };
  }

  // Every line, the scrollback's included.
  async history() {
    await write(this.term, '');
    const buffer = this.term.buffer.active;
    return Array.from({ length: buffer.length }, (_, y) => buffer.getLine(y).translateToString(true)).join('\n');
  }

  close() {
    this.child.kill('SIGKILL');
  }
}

// The same in a tmux pane, on a server of its own.
class TmuxShell {
  constructor(dir, options = []) {
    this.socket = `celldelta-shell-${process.pid}-${Date.now()}`;
    this.env = { ...process.env, LC_ALL: 'C.UTF-8', LANG: 'C.UTF-8' };
    // Options as [name, value] pairs, set before the pane's shell starts.
    const set = options.flatMap((option) => ['set', '-g', ...option, ';']);
    this.run('start-server', ';', ...set, 'new-session', '-d', '-x', '50', '-y', '12', '-s', 'job', '-c', dir,
      `env PS1='${PROMPT}' ${SHELL.join(' ')}`);
  }

  run(...args) {
    return execFileSync('tmux', ['-L', this.socket, '-f', '/dev/null', ...args], { env: this.env, encoding: 'utf8' });
  }

  type(text) {
    this.run('send-keys', '-t', 'job', '-H', ...Buffer.from(text).toString('hex').match(/../g));
  }

  async screen() {
    const alternate = this.run('display-message', '-p', '-t', 'job', '#{alternate_on}').trim() === '1';
    return { alternate, text: this.run('capture-pane', '-p', '-t', 'job') };
  }

  close() {
    spawnSync('tmux', ['-L', this.socket, 'kill-server'], { stdio: 'ignore' });
  }
}

// A child's log, one JSON object a line.
const readLog = (dir) => {
  const file = path.join(dir, 'log.jsonl');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)) : [];
};

module.exports = { PtyShell, TmuxShell, PROMPT, HAS_TMUX, waitFor, readLog };
