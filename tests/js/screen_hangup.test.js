'use strict';
// A terminal that goes away under a Screen (tmux kill-session closes the
// pane's terminal): the screen ends, the process ends without Node aborting
// in its own reset of the dead terminal, and a program that handles SIGHUP
// itself runs on and exits normally. The hangup reaches the program first as
// the end of its input or first as SIGHUP, depending on the shell: each
// shell below runs the program several times.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { sleep, WAIT_MS } = require('./lib/pty_session.js');

const CHILD = path.join(__dirname, 'fixtures', 'screen_child.js');
const TMUX = spawnSync('tmux', ['-V']).status === 0 ? 'tmux' : null;
const SKIP = TMUX ? false : 'tmux is not installed';
const ROUNDS = 2;

// Shells that outlive the hangup to record the program's exit status: one
// ignores SIGHUP, so the program learns of the hangup from its input alone;
// one passes SIGHUP on to the program, as an interactive shell does with its
// jobs.
const SHELLS = {
  ignoring: (run, status) => `trap '' HUP\n${run} 2>"$DIR/err"\necho $? > "${status}"\n`,
  forwarding: (run, status) => [
    "trap 'kill -HUP $pid' HUP",
    'exec 3<&0',
    `${run} <&3 3<&- 2>"$DIR/err" &`,
    'pid=$!',
    'wait $pid; code=$?',
    'while kill -0 $pid 2>/dev/null; do wait $pid; code=$?; done',
    `echo $code > "${status}"`,
    '',
  ].join('\n'),
};

// [variant, exit status, what the log holds after the screen's end]
const VARIANTS = [
  ['default', 128 + 1, []],
  ['own-listener', 0, [{ ranOn: true }]],
];

async function waitForFile(file, check = () => true) {
  const deadline = Date.now() + WAIT_MS;
  while (!(fs.existsSync(file) && check(fs.readFileSync(file, 'utf8')))) {
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${file}`);
    await sleep(30);
  }
  return fs.readFileSync(file, 'utf8');
}

test('a hangup ends the screen and the process cleanly, every time', { skip: SKIP, timeout: 120_000 }, async (t) => {
  const socket = `celldelta-screen-${process.pid}`;
  const tmux = (...args) => execFileSync(TMUX, ['-L', socket, '-f', '/dev/null', ...args], { stdio: 'ignore' });
  tmux('start-server', ';', 'set-option', '-g', 'exit-empty', 'off');
  t.after(() => spawnSync(TMUX, ['-L', socket, 'kill-server'], { stdio: 'ignore' }));

  for (const [shellName, shell] of Object.entries(SHELLS)) {
    for (const [variant, exitStatus, after] of VARIANTS) {
      await t.test(`${variant}, under a shell ${shellName} SIGHUP`, async () => {
        for (let round = 0; round < ROUNDS; round++) {
          const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'celldelta-hangup-'));
          try {
            const run = `"${process.execPath}" "${CHILD}" "$DIR" hangup ${variant}`;
            fs.writeFileSync(path.join(dir, 'run.sh'), `DIR='${dir}'\n${shell(run, '$DIR/status')}`);
            tmux('new-session', '-d', '-x', '80', '-y', '24', '-s', 'pane', `sh '${dir}/run.sh'`);
            await waitForFile(path.join(dir, 'log.jsonl'), (text) => text.includes('drawn'));
            tmux('kill-session', '-t', 'pane');
            const status = Number(await waitForFile(path.join(dir, 'status'), (text) => text.endsWith('\n')));
            const errors = fs.readFileSync(path.join(dir, 'err'), 'utf8');
            assert.doesNotMatch(errors, /Assertion failed|Aborted|Error/, `round ${round}: standard error:\n${errors}`);
            assert.equal(status, exitStatus, `round ${round}: standard error:\n${errors}`);
            const log = fs.readFileSync(path.join(dir, 'log.jsonl'), 'utf8').trim().split('\n').map((line) => JSON.parse(line));
            assert.deepEqual(log.filter((entry) => entry.end), [{ end: { reason: 'hangup', signal: 'SIGHUP' } }]);
            assert.deepEqual(log.filter((entry) => entry.ranOn), after);
          } finally {
            fs.rmSync(dir, { recursive: true, force: true });
          }
        }
      });
    }
  }
});
