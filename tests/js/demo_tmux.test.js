'use strict';
// The live demo in a real terminal: tmux runs it in a pane of a private
// server, and the pane is read back. While it runs, the screen must show
// what the demo draws (title, clock, status line, wide text in whole boxes,
// colours), follow a resize, and keep input straight (mouse reports and
// bracketed pastes are not keys) and show what the terminal answered;
// after every way out (q, Escape, Ctrl-C,
// SIGTERM, SIGHUP, an uncaught exception) the terminal must be as before.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const DEMO = path.join(ROOT, 'examples', 'demo.js');
const PROMPT = 'demo-shell$ ';
const WAIT_MS = 15_000;

function findTmux() {
  const r = spawnSync('tmux', ['-V'], { encoding: 'utf8' });
  return r.status === 0 ? 'tmux' : null;
}
const TMUX = findTmux();
const SKIP = TMUX ? false : 'tmux is not installed, so the demo was not checked in a real terminal';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Terminal columns of a character as tmux counts them for what the demo
// draws: CJK, kana, hangul, fullwidth forms and emoji take two.
const WIDE = /[\u1100-\u115f\u2e80-\u303e\u3041-\u33ff\u3400-\u4dbf\u4e00-\u9fff\uac00-\ud7a3\uff00-\uff60]|\p{Extended_Pictographic}/u;

// A captured line as one entry per terminal column ('' right of a wide one).
function columns(line) {
  const cells = [];
  for (const ch of line) {
    cells.push(ch);
    if (WIDE.test(ch)) cells.push('');
  }
  return cells;
}

// Every panel frame on screen, checked to be whole: the corners and sides
// of each box line up in every row, which they only do when each wide
// character took exactly its two cells.
function boxes(lines) {
  const grid = lines.map(columns);
  const found = [];
  grid.forEach((row, y) => {
    row.forEach((ch, x) => {
      if (ch !== '╭') return;
      const right = row.indexOf('╮', x);
      assert.ok(right > x, `box at ${x},${y} has no top-right corner:\n${lines[y]}`);
      let bottom = y + 1;
      while (bottom < grid.length && grid[bottom][x] === '│') {
        assert.equal(grid[bottom][right], '│', `box at ${x},${y}: row ${bottom} is out of line:\n${lines[bottom]}`);
        bottom++;
      }
      assert.equal(grid[bottom]?.[x], '╰', `box at ${x},${y} has no bottom-left corner`);
      assert.equal(grid[bottom][right], '╯', `box at ${x},${y} has no bottom-right corner in line`);
      found.push({ x, y, right, bottom, top: row.slice(x, right + 1).join('') });
    });
  });
  return found;
}

class TmuxServer {
  constructor(dir) {
    this.socket = `celldelta-demo-${process.pid}-${Date.now()}`;
    this.dir = dir;
    // The panes inherit this environment, with the module override if set,
    // and say the terminal shows 24-bit colour (tmux keeps it per cell).
    this.env = { ...process.env, LC_ALL: 'C.UTF-8', LANG: 'C.UTF-8', COLORTERM: 'truecolor' };
  }

  run(...args) {
    return execFileSync(TMUX, ['-L', this.socket, '-f', '/dev/null', ...args], {
      env: this.env,
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
    });
  }

  kill() {
    spawnSync(TMUX, ['-L', this.socket, 'kill-server'], { env: this.env, stdio: 'ignore' });
  }
}

class Pane {
  constructor(server, name) {
    this.server = server;
    this.name = name;
    server.run('new-session', '-d', '-x', '100', '-y', '30', '-s', name, `env PS1='${PROMPT}' sh`);
  }

  capture(...flags) {
    return this.server.run('capture-pane', '-p', ...flags, '-t', this.name);
  }

  lines() {
    return this.capture('-N').split('\n').slice(0, -1);
  }

  flags(...names) {
    const out = this.server.run('display-message', '-p', '-t', this.name, names.map((n) => `#{${n}}`).join(' '));
    return Object.fromEntries(out.trim().split(' ').map((v, i) => [names[i], v]));
  }

  keys(...keys) {
    this.server.run('send-keys', '-t', this.name, ...keys);
  }

  type(text) {
    this.server.run('send-keys', '-t', this.name, '-l', text);
    this.keys('Enter');
  }

  bytes(text) {
    this.server.run('send-keys', '-t', this.name, '-H', ...Buffer.from(text).toString('hex').match(/../g));
  }

  paste(text) {
    this.server.run('set-buffer', '-b', this.name, text);
    this.server.run('paste-buffer', '-p', '-d', '-b', this.name, '-t', this.name);
  }

  resize(width, height) {
    this.server.run('resize-window', '-t', this.name, '-x', String(width), '-y', String(height));
  }

  async waitFor(what, check) {
    const deadline = Date.now() + WAIT_MS;
    for (;;) {
      if (check()) return;
      if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}; the pane shows:\n${this.capture()}`);
      await sleep(50);
    }
  }

  kill() {
    this.server.run('kill-session', '-t', this.name);
  }
}

// The start of the status line, and the fields that 100 columns keep: the
// terminal's answers outrank the timings.
const STATUS = /^ (\d+\.\d) fps │ (\d+)×(\d+) │/;
const FULL_STATUS = / │ sent \d+(\.\d)? k?B │ saved \d+\.\d% │ sync (on|off)\b/;

const sttyState = (file) => fs.readFileSync(file, 'utf8').replace(/rows \d+; columns \d+;/, '');
const runningStatus = (lines) => STATUS.exec(lines.at(-1) ?? '');

// Starts the demo in a new pane from a script that saves `stty -a` before
// and after it, the demo's process id and its exit status.
async function startDemo(server, tag, args, env = '') {
  const pane = new Pane(server, tag);
  await pane.waitFor('the shell prompt', () => pane.capture().includes(PROMPT.trim()));
  const files = Object.fromEntries(['before', 'after', 'pid'].map((k) => [k, path.join(server.dir, `${tag}-${k}`)]));
  const script = [
    `stty -a > '${files.before}'`,
    `${env} sh -c 'echo $$ > "$0"; exec "$@"' '${files.pid}' '${process.execPath}' '${DEMO}' ${args.join(' ')}`,
    'echo "demo-exit=$?"',
    `stty -a > '${files.after}'`,
  ].join('\n');
  fs.writeFileSync(path.join(server.dir, `${tag}.sh`), `${script}\n`);
  pane.type(`sh '${path.join(server.dir, `${tag}.sh`)}'`);
  // Running means on the alternate screen, with a frame rate measured.
  const running = () => pane.flags('alternate_on').alternate_on === '1' && Number(runningStatus(pane.lines())?.[1]) > 0;
  await pane.waitFor('the demo on the alternate screen', running);
  return { pane, files };
}

// After the demo ended: its exit status, the shell's screen back, and the
// terminal modes exactly as they were before it started.
async function assertRestored({ pane, files }, expectedExit) {
  await pane.waitFor('the demo to end', () => fs.existsSync(files.after) && /demo-exit=\d+/.test(pane.capture()));
  const screen = pane.capture();
  assert.match(screen, new RegExp(`demo-exit=${expectedExit}\\b`));
  assert.ok(screen.includes(`${PROMPT}sh '`), 'the shell screen from before the demo is back');
  assert.ok(screen.trimEnd().endsWith(PROMPT.trim()), 'the prompt is back');
  assert.deepEqual(pane.flags('alternate_on', 'cursor_flag', 'mouse_any_flag', 'mouse_sgr_flag'), {
    alternate_on: '0',
    cursor_flag: '1',
    mouse_any_flag: '0',
    mouse_sgr_flag: '0',
  });
  const after = sttyState(files.after);
  assert.equal(after, sttyState(files.before), 'stty -a shows the same modes as before the demo');
  for (const mode of ['icanon', 'echo', 'isig', 'icrnl', 'opost']) {
    assert.match(after, new RegExp(`(^|\\s)${mode}(\\s|$)`), `${mode} is on again`);
  }
  return screen;
}

function assertClockNow(titleLine) {
  const m = /(\d\d):(\d\d):(\d\d) *$/.exec(titleLine);
  assert.ok(m, `the title bar ends with a clock: ${titleLine}`);
  const now = new Date();
  const shown = Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]);
  const actual = now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
  const off = Math.abs(shown - actual);
  assert.ok(Math.min(off, 86400 - off) <= 5, `the clock shows ${m[0].trim()} at ${now.toTimeString()}`);
}

test('the live demo in tmux', { skip: SKIP, timeout: 120_000 }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-tmux-'));
  const server = new TmuxServer(dir);
  // Kept alive between the subtests: a server that exits with its last
  // session can still be going down when the next subtest starts one.
  server.run('start-server', ';', 'set-option', '-g', 'exit-empty', 'off');
  t.after(() => {
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  await t.test('draws the screen it means to, follows a resize, quits on q', async () => {
    // tmux before 3.4 does not answer for mode 2026; the environment says yes.
    const demo = await startDemo(server, 'plain', [], 'CELLDELTA_SYNCHRONIZED_OUTPUT=1');
    const { pane } = demo;
    assert.deepEqual(pane.flags('cursor_flag', 'mouse_any_flag'), { cursor_flag: '0', mouse_any_flag: '0' });
    const lines = pane.lines();
    assert.equal(lines.length, 30);
    for (const line of lines) assert.equal(columns(line).length, 100, `a row of 100 columns: ${line}`);
    assert.match(lines[0], /^ celldelta demo — /);
    assertClockNow(lines[0]);
    assert.deepEqual(runningStatus(lines).slice(2, 4), ['100', '30']);
    await pane.waitFor('the answers in the status line', () => FULL_STATUS.exec(pane.lines().at(-1))?.[2] === 'on');
    const screen = lines.join('\n');
    assert.ok(screen.includes('漢字 かな カナ 한글 — two cells each'));
    assert.ok(screen.includes('🚀 🌏 🎉 ✨ 🐱 🍣 🌈 ⭐'));
    assert.ok(screen.includes('ＦＵＬＬＷＩＤＴＨ　ｆｏｒｍｓ'));
    const titles = boxes(lines).map((b) => /^╭─ (.+?) ─+╮$/.exec(b.top)?.[1]);
    assert.deepEqual(titles.sort(), ['Bytes per frame', 'Clock', 'Colours and attributes', 'Load', 'Log', 'Wide characters']);
    const styled = pane.capture('-e');
    for (const sgr of ['\x1b[1m', '\x1b[38;5;', '\x1b[48;5;', '\x1b[38;2;', '\x1b[48;2;']) {
      assert.ok(styled.includes(sgr), `the screen uses ${JSON.stringify(sgr)}`);
    }

    pane.keys('x');
    await pane.waitFor('the key in the log', () => pane.capture().includes('INPUT key x'));

    pane.resize(80, 24);
    await pane.waitFor('the grid to follow the new size', () => runningStatus(pane.lines())?.slice(2, 4).join('x') === '80x24');
    const resized = pane.lines();
    assert.equal(resized.length, 24);
    for (const line of resized) assert.equal(columns(line).length, 80, `a row of 80 columns: ${line}`);
    assert.ok(boxes(resized).length >= 4, 'the panels are laid out again, whole');
    assert.ok(resized.join('\n').includes('resized to 80×24'));
    pane.resize(100, 30);
    await pane.waitFor('the size back', () => runningStatus(pane.lines())?.slice(2, 4).join('x') === '100x30');

    pane.keys('q');
    await assertRestored(demo, 0);
    pane.kill();
  });

  await t.test('with --mouse: mouse reports and pastes are events, not keys; Escape quits', async () => {
    const demo = await startDemo(server, 'mouse', ['--mouse'], 'CELLDELTA_SYNCHRONIZED_OUTPUT=0');
    const { pane } = demo;
    await pane.waitFor('the answers in the status line', () => FULL_STATUS.exec(pane.lines().at(-1))?.[2] === 'off');
    assert.deepEqual(pane.flags('mouse_all_flag', 'mouse_sgr_flag'), { mouse_all_flag: '1', mouse_sgr_flag: '1' });
    pane.bytes('\x1b[<0;12;6M');
    await pane.waitFor('the click in the log', () => pane.capture().includes('mouse press 11,5'));
    pane.paste('q quits? not when pasted');
    await pane.waitFor('the paste in the log', () => pane.capture().includes('paste of 24 characters'));
    assert.equal(pane.flags('alternate_on').alternate_on, '1', 'a pasted q does not quit');
    pane.keys('Escape');
    await assertRestored(demo, 0);
    pane.kill();
  });

  const endings = [
    ['Ctrl-C', [], (demo) => demo.pane.keys('C-c'), 0],
    ['SIGTERM', [], (demo) => process.kill(Number(fs.readFileSync(demo.files.pid, 'utf8')), 'SIGTERM'), 143],
    ['SIGHUP', [], (demo) => process.kill(Number(fs.readFileSync(demo.files.pid, 'utf8')), 'SIGHUP'), 129],
    ['an uncaught exception', ['--throw-after', '20'], () => {}, 1],
  ];
  for (const [name, args, end, status] of endings) {
    await t.test(`restores the terminal after ${name}`, async () => {
      const demo = await startDemo(server, name.replace(/\W/g, ''), args);
      end(demo);
      const screen = await assertRestored(demo, status);
      if (args.length) assert.match(screen, /demo: Error: --throw-after 20: a failure on purpose/);
      demo.pane.kill();
    });
  }
});
