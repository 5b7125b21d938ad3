'use strict';
// A child program on a pseudo-terminal, with @xterm/headless reading all it
// writes, so that a test can type into it, resize it and look at the screen
// it shows. The child reports what it saw as JSON lines in <dir>/log.jsonl;
// a shell around it saves the terminal settings (stty -g) before and after.
// With `answer`, the emulator's replies to queries go back to the child, as
// a terminal's do; without, the terminal answers nothing.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const { after } = require('node:test');
const pty = require('@lydell/node-pty');
const { emulator, write } = require('./screen.js');

const WAIT_MS = 15_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const quote = (arg) => `'${String(arg).replaceAll("'", "'\\''")}'`;

// A test that fails before its child has ended would leave the child, and
// with it the test file's process, running: what is still alive when the
// file's tests are done is killed.
const running = new Set();
after(() => {
  for (const child of running) child.kill('SIGKILL');
});

class PtySession {
  constructor(script, args = [], { cols = 40, rows = 10, env = process.env, answer = false } = {}) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-pty-'));
    const command = [process.execPath, script, this.dir, ...args].map(quote).join(' ');
    const shell = `stty -g > ${quote(this.file('before'))}; ${command}; code=$?; ` +
      `stty -g > ${quote(this.file('after'))}; exit $code`;
    this.term = emulator({ cols, rows });
    this.output = '';
    this.child = pty.spawn('/bin/sh', ['-c', shell], { cols, rows, env });
    if (answer) this.term.onData((reply) => this.child.write(reply));
    this.child.onData((data) => {
      this.output += data;
      this.term.write(data);
    });
    running.add(this.child);
    this.exited = new Promise((resolve) => this.child.onExit((exit) => {
      running.delete(this.child);
      resolve(exit);
    }));
  }

  file(name) {
    return path.join(this.dir, name);
  }

  // What the child logged so far.
  log() {
    const file = this.file('log.jsonl');
    if (!fs.existsSync(file)) return [];
    return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
  }

  // The emulator's screen, one string per row (trailing blanks kept).
  lines() {
    const buffer = this.term.buffer.active;
    return Array.from({ length: this.term.rows }, (_, y) => buffer.getLine(buffer.baseY + y).translateToString(false, 0, this.term.cols));
  }

  // Cursor state as the emulator keeps it.
  cursor() {
    const { cursorX: x, cursorY: y } = this.term.buffer.active;
    const core = this.term._core.coreService;
    return { x, y, hidden: core.isCursorHidden, shape: core.decPrivateModes.cursorStyle, blink: core.decPrivateModes.cursorBlink };
  }

  async waitFor(what, check) {
    const deadline = Date.now() + WAIT_MS;
    for (;;) {
      await write(this.term, '');
      if (check()) return;
      if (Date.now() > deadline) {
        assert.fail(`timed out waiting for ${what}; the screen shows:\n${this.lines().join('\n')}\nlog: ${JSON.stringify(this.log())}`);
      }
      await sleep(20);
    }
  }

  waitForText(text) {
    return this.waitFor(JSON.stringify(text), () => this.lines().some((line) => line.includes(text)));
  }

  type(data) {
    this.child.write(data);
  }

  resize(cols, rows) {
    this.term.resize(cols, rows);
    this.child.resize(cols, rows);
  }

  // The exit code, the settings before and after, and the emulator settled.
  async finish() {
    // A child that never ends is a failure to report, not a run that hangs.
    let timer;
    const stuck = new Promise((resolve) => {
      timer = setTimeout(resolve, WAIT_MS, null);
    });
    const ended = await Promise.race([this.exited, stuck]);
    clearTimeout(timer);
    if (ended === null) {
      await write(this.term, '');
      const screen = this.lines().join('\n');
      const log = JSON.stringify(this.log());
      this.child.kill('SIGKILL');
      assert.fail(`the child did not exit within ${WAIT_MS} ms; the screen shows:\n${screen}\nlog: ${log}`);
    }
    const { exitCode } = ended;
    await write(this.term, '');
    const read = (name) => (fs.existsSync(this.file(name)) ? fs.readFileSync(this.file(name), 'utf8') : undefined);
    const result = { exitCode, before: read('before'), after: read('after'), log: this.log() };
    fs.rmSync(this.dir, { recursive: true, force: true });
    return result;
  }
}

module.exports = { PtySession, sleep, WAIT_MS };
