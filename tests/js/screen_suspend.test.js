'use strict';
// Ctrl+Z and SIGTSTP under a shell with job control: the screen gives the
// terminal back as end() would, the process stops, and `fg` brings the
// screen back whole; the terminal settings are the shell's while it is
// stopped. In a pseudo-terminal with @xterm/headless, and in tmux.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { PtyShell, TmuxShell, PROMPT, HAS_TMUX, waitFor, readLog } = require('./lib/job_shells.js');

const CHILD = path.join(__dirname, 'fixtures', 'screen_child.js');
const quote = (arg) => `'${String(arg).replaceAll("'", "'\\''")}'`;

// Starts the child under the shell, stops it (`stop(pid)`), saves the
// settings while it is stopped, brings it back with fg, ends it with q.
async function suspendAndResume(Shell, stop, mode = 'fullscreen') {
  const fullscreen = mode === 'fullscreen';
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-suspend-'));
  const shell = new Shell(dir);
  const show = () => shell.output?.slice(-2000) ?? '';
  try {
    const shows = (what, check) => waitFor(what, async () => check(await shell.screen()), () => JSON.stringify(show()));
    const saved = (name) => waitFor(`stty -g > ${name}`, () => fs.existsSync(path.join(dir, name)) &&
      fs.readFileSync(path.join(dir, name), 'utf8').endsWith('\n'), show);
    await shows('the prompt', ({ text }) => text.includes(PROMPT.trim()));
    shell.type('stty -g > before\r');
    await saved('before');
    shell.type(`${quote(process.execPath)} ${quote(CHILD)} ${quote(dir)} suspend ${mode}\r`);
    await shows('the first frame', ({ alternate, text }) => alternate === fullscreen && text.includes('resumed 0'));
    const [{ pid }] = readLog(dir);
    stop(shell, pid);
    await shows('the shell, with the job stopped', ({ alternate, text }) => !alternate && /Stopped/.test(text));
    shell.type('stty -g > during\r');
    await saved('during');
    shell.type('fg\r');
    await shows('the screen back, drawn whole', ({ alternate, text }) => alternate === fullscreen && text.includes('resumed 1'));
    shell.type('q');
    await shows('the prompt again', ({ alternate, text }) => !alternate && text.trimEnd().endsWith(PROMPT.trim()));
    shell.type('echo "exit=$?"; stty -g > after\r');
    await saved('after');
    const settings = ['before', 'during', 'after'].map((name) => fs.readFileSync(path.join(dir, name), 'utf8'));
    assert.deepEqual(settings, [settings[0], settings[0], settings[0]], 'stty -g: before, while stopped, after');
    await shows('the exit status', ({ text }) => text.includes('exit=0'));
    const log = readLog(dir).slice(1);
    assert.deepEqual(log, [{ suspend: true }, { resume: true }, { key: 'q', ctrl: false }, { end: { reason: 'end' } }]);
    return shell;
  } finally {
    shell.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const ctrlZ = (shell) => shell.type('\x1a');
const sigtstp = (_shell, pid) => process.kill(pid, 'SIGTSTP');

test('in a pseudo-terminal: Ctrl+Z and SIGTSTP stop the program with the terminal given back; fg resumes it', async (t) => {
  for (const [name, stop] of [['Ctrl+Z', ctrlZ], ['SIGTSTP from outside', sigtstp]]) {
    await t.test(name, async () => {
      const shell = await suspendAndResume(PtyShell, stop);
      // What end() undoes is undone on the way out of each stop, and made
      // again on the way back: kitty flags, cursor shape, mouse.
      const { output } = shell;
      const stopped = output.indexOf('Stopped');
      const left = output.lastIndexOf('\x1b[?1049l', stopped);
      const back = output.indexOf('\x1b[?1049h', stopped);
      const leaving = output.slice(output.indexOf('resumed 0'), left);
      for (const undo of ['\x1b[<u', '\x1b[0 q', '\x1b[?1000l']) assert.ok(leaving.includes(undo), JSON.stringify(undo));
      const entering = output.slice(back, output.indexOf('resumed 1'));
      for (const redo of ['\x1b[>1u', '\x1b[?1000h']) assert.ok(entering.includes(redo), JSON.stringify(redo));
    });
  }
});

test('inline, in a pseudo-terminal: Ctrl+Z leaves the last frame; fg draws a new region below the shell\'s lines, as tall as before', async (t) => {
  // [mode, the region's height in a pane of 12 rows]
  for (const [mode, height] of [['inline', 12], ['inline-rows', 3]]) {
    await t.test(mode, async () => {
      const shell = await suspendAndResume(PtyShell, ctrlZ, mode);
      const text = await shell.history();
      // Commands are found with their prompt: the fixture's temporary folder,
      // named on the screen too, may spell `fg` by chance.
      const parts = [`resumed 0 at 50x${height}`, 'Stopped', '$ stty -g > during', '$ fg', `resumed 1 at 50x${height}`];
      const order = parts.map((part) => text.indexOf(part));
      assert.deepEqual([...order].sort((a, b) => a - b), order, `in order on the screen:\n${text}`);
      assert.ok(order.every((at) => at >= 0), text);
    });
  }
});

test('in tmux: Ctrl+Z stops the program, fg resumes it', { skip: HAS_TMUX ? false : 'tmux is not installed' }, async () => {
  await suspendAndResume(TmuxShell, ctrlZ);
});
