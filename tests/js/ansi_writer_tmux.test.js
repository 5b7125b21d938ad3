'use strict';
// Ink apps through the terminal writer in tmux panes that are resized while
// they run: what tmux shows and keeps in its history afterwards, read back
// with capture-pane, against the frame Ink renders as a string.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { loadInk, boxedList } = require('./lib/ink-apps.js');

const CHILD = path.join(__dirname, 'fixtures', 'writer_ink_child.js');
const WAIT_MS = 15_000;
const HAS_TMUX = spawnSync('tmux', ['-V']).status === 0;
const SKIP = HAS_TMUX ? false : 'tmux is not installed';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Pane {
  constructor(dir, app, columns, rows) {
    this.socket = `celldelta-writer-${process.pid}-${Date.now()}`;
    this.status = path.join(dir, `${app}.jsonl`);
    this.env = { ...process.env, LC_ALL: 'C.UTF-8', LANG: 'C.UTF-8', COLORTERM: 'truecolor' };
    this.tmux('new-session', '-d', '-x', String(columns), '-y', String(rows), '-s', 'w',
      `'${process.execPath}' '${CHILD}' '${this.status}' ${app}; sleep 600`);
  }

  tmux(...args) {
    return execFileSync('tmux', ['-L', this.socket, '-f', '/dev/null', ...args], { env: this.env, encoding: 'utf8' });
  }

  entries() {
    return fs.existsSync(this.status) ? fs.readFileSync(this.status, 'utf8').trim().split('\n').map((line) => JSON.parse(line)) : [];
  }

  // Waits for the status line `match` picks, the n-th since the start.
  async waitFor(n, what) {
    const deadline = Date.now() + WAIT_MS;
    while (this.entries().length < n) {
      if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}; the pane shows:\n${this.screen().join('\n')}`);
      await sleep(20);
    }
  }

  pid() {
    return Number(this.tmux('display-message', '-p', '-t', 'w', '#{pane_pid}').trim());
  }

  // The child node process (the pane runs a shell around it).
  signal(name) {
    const child = execFileSync('pgrep', ['-P', String(this.pid())], { encoding: 'utf8' }).trim().split('\n')[0];
    process.kill(Number(child), name);
  }

  resize(columns, rows) {
    this.tmux('resize-window', '-t', 'w', '-x', String(columns), '-y', String(rows));
  }

  screen() {
    return this.tmux('capture-pane', '-p', '-t', 'w').split('\n').slice(0, -1).map((line) => line.trimEnd());
  }

  // The scrollback and the screen, the blank rows at the bottom left out.
  history() {
    const lines = this.tmux('capture-pane', '-p', '-S', '-', '-t', 'w').split('\n').slice(0, -1).map((line) => line.trimEnd());
    while (lines.length > 0 && lines.at(-1) === '') lines.pop();
    return lines;
  }

  kill() {
    spawnSync('tmux', ['-L', this.socket, 'kill-server'], { stdio: 'ignore' });
  }
}

async function frameLines(view, step, columns) {
  const { renderToString } = (await loadInk()).ink;
  return renderToString(view(step), { columns }).split('\n').map((line) => line.replace(/\x1b\[[0-9;]*m/g, '').trimEnd());
}

test('in tmux, a list taller than the pane fills it with its bottom rows after the pane grows, and shows every step', { skip: SKIP }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-writer-tmux-'));
  const pane = new Pane(dir, 'list', 80, 24);
  t.after(() => {
    pane.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const { React, ink } = await loadInk();
  const view = boxedList(React, ink, 32);
  let seen = 1;
  await pane.waitFor(seen, 'the first frame');
  const check = async (step, rows, when) => {
    const frame = await frameLines(view, step, 80);
    assert.deepEqual(pane.screen(), frame.slice(-rows), when);
  };
  await check(0, 24, 'the first frame');
  for (const [step, rows] of [[1, 30], [2, 40], [3, 20], [4, 26]]) {
    pane.resize(80, rows);
    await pane.waitFor(++seen, `the frame after the resize to ${rows} rows`);
    pane.signal('SIGUSR1');
    await pane.waitFor(++seen, `step ${step}`);
    const frame = await frameLines(view, step, 80);
    const shown = pane.screen();
    if (step !== 3) {
      // Rows the frame does not fill are below it.
      assert.deepEqual(shown.slice(0, Math.min(rows, frame.length)), frame.slice(-rows), `step ${step} on ${rows} rows`);
      continue;
    }
    // Shorter: tmux pushed the rows above the cursor's row (the blank one
    // below the frame) into its history; the screen shows the rest of the
    // frame, none of those again.
    assert.equal(shown.at(-1), '', 'the row the cursor was on');
    assert.deepEqual(shown.slice(0, -1), frame.slice(-(rows - 1)), `step ${step} on ${rows} rows`);
  }
});

test('in tmux, narrowing the pane under a <Static> log and a box leaves each line once in the history, without blank lines', { skip: SKIP }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-writer-tmux-'));
  const pane = new Pane(dir, 'logAndBox', 80, 24);
  t.after(() => {
    pane.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const { React, ink } = await loadInk();
  const view = boxedList(React, ink, 8, (step) => 2 * step + 3);
  let seen = 1;
  await pane.waitFor(seen, 'the first frame');
  for (let step = 1; step <= 8; step++) {
    if (step === 6) {
      pane.resize(60, 18);
      await pane.waitFor(++seen, 'the frame after narrowing');
    }
    pane.signal('SIGUSR1');
    await pane.waitFor(++seen, `step ${step}`);
  }
  pane.signal('SIGUSR2');
  await pane.waitFor(++seen, 'the end');
  const history = pane.history();
  const frame = await frameLines(view, 8, 60);
  const logLines = frame.filter((line) => line.startsWith('log line'));
  const box = frame.filter((line) => line !== '' && !line.startsWith('log line'));
  assert.equal(logLines.length, 19);
  const shown = history.join('\n');
  // Every log line once, in order, each on its own row with no blank row
  // after it; the box as the app last drew it at the end, once. The only
  // other lines are the box as it was when the pane narrowed, as tmux
  // rewrapped it into two lines a row (its own reflow, not redrawn).
  assert.deepEqual(history.filter((line) => line.startsWith('log line')), logLines, shown);
  assert.ok(!history.includes(''), shown);
  assert.deepEqual(history.slice(-box.length), box, shown);
  const others = history.slice(0, -box.length).filter((line) => !line.startsWith('log line'));
  assert.ok(others.length <= 2 * box.length, shown);
  assert.ok(others.every((line) => /^[│╭╰ ─]/.test(line)), shown);
});
