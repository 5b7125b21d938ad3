'use strict';
// The screen's title and clipboard in tmux: the pane's title while the
// screen is up and the shell's again after it, and a copy that lands in
// tmux's paste buffer with set-clipboard on.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { TmuxShell, PROMPT, HAS_TMUX, waitFor, readLog } = require('./lib/job_shells.js');

const CHILD = path.join(__dirname, 'fixtures', 'screen_child.js');
const quote = (arg) => `'${String(arg).replaceAll("'", "'\\''")}'`;

test('in tmux: the title is the screen\'s while it runs and the shell\'s after; a copy reaches the paste buffer', { skip: HAS_TMUX ? false : 'tmux is not installed' }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-tmux-'));
  const shell = new TmuxShell(dir, [['set-clipboard', 'on']]);
  try {
    const title = () => shell.run('display-message', '-p', '-t', 'job', '#{pane_title}').trim();
    const shows = (what, check) => waitFor(what, async () => check(await shell.screen()), () => shell.run('capture-pane', '-p', '-t', 'job'));
    await shows('the prompt', ({ text }) => text.includes(PROMPT.trim()));
    shell.type("printf '\\033]2;the shell\\033\\\\'\r");
    await waitFor('the shell\'s title', () => title() === 'the shell', title);
    shell.type(`${quote(process.execPath)} ${quote(CHILD)} ${quote(dir)} features\r`);
    await shows('the screen', ({ alternate, text }) => alternate && text.includes('ready'));
    const done = (key) => waitFor(`key ${key}`, () => readLog(dir).some((entry) => entry.done === key), title);
    shell.type('T');
    await done('T');
    await waitFor('the screen\'s title', () => title() === 'second', title);
    shell.type('y');
    await done('y');
    await waitFor('the paste buffer', () => {
      try {
        return shell.run('show-buffer') === 'copied ✓\ntext';
      } catch {
        return false; // no buffer yet
      }
    }, () => shell.run('list-buffers'));
    shell.type('q');
    await shows('the prompt again', ({ alternate }) => !alternate);
    await waitFor('the title popped', () => title() === 'the shell', title);
  } finally {
    shell.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
