'use strict';
// `npm run demo` without a terminal: it must not touch the terminal, and it
// must report figures that were measured (a first frame costs exactly a full
// redraw; later frames cost less).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const DEMO = path.join(ROOT, 'examples', 'demo.js');

// Runs the demo with standard input closed and standard output a pipe, or a
// regular file when toFile is set.
function runDemo(args, { toFile = false } = {}) {
  if (!toFile) {
    const r = spawnSync(process.execPath, [DEMO, ...args], { cwd: ROOT, stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8' });
    return { status: r.status, signal: r.signal, stdout: r.stdout, stderr: r.stderr };
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-demo-'));
  const file = path.join(dir, 'out.txt');
  const fd = fs.openSync(file, 'w');
  try {
    const r = spawnSync(process.execPath, [DEMO, ...args], { cwd: ROOT, stdio: ['ignore', fd, 'pipe'], encoding: 'utf8' });
    return { status: r.status, signal: r.signal, stdout: fs.readFileSync(file, 'utf8'), stderr: r.stderr };
  } finally {
    fs.closeSync(fd);
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function figures(stdout) {
  const grab = (re) => {
    const m = re.exec(stdout);
    assert.ok(m, `${re} in:\n${stdout}`);
    return m.slice(1);
  };
  const [frames, width, height] = grab(/^frames: (\d+) of (\d+)x(\d+) cells/m).map(Number);
  const [sent] = grab(/^bytes sent: (\d+) /m).map(Number);
  const [full] = grab(/^full redraws: (\d+) /m).map(Number);
  const [saved] = grab(/^saved: ([\d.]+)%$/m).map(Number);
  const [encodeMs, drawMs] = grab(/^median time per frame: (\S+)(?: ms)? in renderDiff, (\S+)(?: ms)? drawing/m);
  return { frames, width, height, sent, full, saved, encodeMs, drawMs };
}

function assertQuiet(result) {
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stderr, '');
  assert.ok(!result.stdout.includes('\x1b'), 'no escape sequence may reach a pipe or file');
}

test('a pipe and a file both get a summary and no escape sequence', () => {
  for (const toFile of [false, true]) {
    const result = runDemo([], { toFile });
    assertQuiet(result);
    const f = figures(result.stdout);
    assert.deepEqual([f.frames, f.width, f.height], [300, 100, 30]);
    assert.ok(f.sent > 0 && f.sent < f.full / 2, `updates (${f.sent} B) must be far below full redraws (${f.full} B)`);
    assert.equal(f.saved, Number((100 * (1 - f.sent / f.full)).toFixed(1)));
    assert.ok(Number(f.encodeMs) >= 0 && Number(f.drawMs) >= 0);
  }
});

test('the byte figures are measured: a first frame costs a full redraw, later ones less', () => {
  const one = figures(runDemo(['--frames', '1']).stdout);
  assert.equal(one.sent, one.full);
  assert.ok(one.full > 100 * 30, 'a full redraw sends at least one byte per cell');

  const result = runDemo(['--frames=90', '--size', '64x20', '--fps', '60']);
  assertQuiet(result);
  const many = figures(result.stdout);
  assert.deepEqual([many.frames, many.width, many.height], [90, 64, 20]);
  assert.ok(many.sent < many.full);
});

test('grids from one cell to large ones render without failing', () => {
  for (const size of ['1x1', '2x1', '7x3', '40x12', '70x8', '250x80']) {
    const result = runDemo(['--size', size, '--frames', '20']);
    assertQuiet(result);
    const f = figures(result.stdout);
    assert.equal(`${f.width}x${f.height}`, size);
    assert.ok(f.sent <= f.full, size);
  }
});

test('no frames at all still gives a summary', () => {
  const result = runDemo(['--frames', '0']);
  assertQuiet(result);
  assert.deepEqual(figures(result.stdout), {
    frames: 0, width: 100, height: 30, sent: 0, full: 0, saved: 0, encodeMs: 'n/a', drawMs: 'n/a',
  });
});

test('bad options are refused with the usage text, before anything is rendered', () => {
  const cases = [
    [['--bogus'], /unknown option "--bogus"/],
    [['--fps', '0'], /--fps takes a whole number from 1 to 240, not "0"/],
    [['--fps'], /--fps takes a whole number/],
    [['--size', '100'], /--size takes WIDTHxHEIGHT/],
    [['--size', '0x5'], /--size width takes a whole number from 1/],
    [['--mouse=yes'], /unknown option "--mouse=yes"/],
  ];
  for (const [args, message] of cases) {
    const result = runDemo(args);
    assert.equal(result.status, 2, args.join(' '));
    assert.match(result.stderr, message);
    assert.match(result.stderr, /usage: npm run demo/);
    assert.equal(result.stdout, '');
  }
});

test('npm run demo runs the demo', () => {
  const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';
  const r = spawnSync(npm, ['run', '--silent', 'demo', '--', '--frames', '3'], {
    cwd: ROOT,
    stdio: ['ignore', 'pipe', 'pipe'],
    encoding: 'utf8',
  });
  assert.equal(r.status, 0, r.stderr);
  assert.equal(figures(r.stdout).frames, 3);
});
