// What every runtime must manage with the package: load it by its name with
// import and with require (through the exports map), draw a frame as a string and into a pipe, report an error with its
// code, and enter and leave full-screen mode in a pseudo-terminal (made by
// script(1), so that no runtime needs a native pseudo-terminal package).
//   node|bun tests/runtimes/smoke.mjs      deno run -A tests/runtimes/smoke.mjs
// Prints one line per check and a closing "N passed, N failed".
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import celldelta, { Renderer, TerminalGuard, terminalSize } from 'celldelta';

const SCRIPT = fileURLToPath(import.meta.url);
const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const CELLS = new Uint32Array(['h', 'i'].flatMap((ch) => [ch.codePointAt(0), 255 | (255 << 8)]));
const FRAME = '\x1b[0m\x1b[1;1Hhi';

// The command that runs this script again in the same runtime.
function self(role) {
  const runtime = globalThis.Deno ? [globalThis.Deno.execPath(), 'run', '-A'] : [process.execPath];
  return [...runtime, SCRIPT, role];
}

const roles = {
  render() {
    new Renderer(2, 1).render(CELLS);
  },
  guard() {
    const guard = new TerminalGuard(true);
    const size = guard.getSize();
    guard.leave();
    process.stderr.write(`size ${JSON.stringify(size)} ${JSON.stringify(terminalSize())}\n`);
  },
};

const checks = {
  'import and require give the same three exports'() {
    const require = createRequire(import.meta.url);
    assert.equal(import.meta.resolve('celldelta'), new URL('index.mjs', new URL('../../', import.meta.url)).href);
    assert.equal(require.resolve('celldelta'), fileURLToPath(new URL('../../index.js', import.meta.url)));
    const required = require('celldelta');
    assert.deepEqual(Object.keys(required), ['terminalSize', 'Renderer', 'TerminalGuard']);
    assert.equal(celldelta, required);
    assert.equal(Renderer, required.Renderer);
    assert.equal(TerminalGuard, required.TerminalGuard);
    assert.equal(terminalSize, required.terminalSize);
  },
  'renderDiff gives the update'() {
    const renderer = new Renderer(2, 1);
    assert.equal(renderer.renderDiff(CELLS), FRAME);
    assert.equal(renderer.renderDiff(CELLS), '\x1b[0m');
  },
  'render writes the update into a pipe'() {
    const [command, ...args] = self('render');
    const r = spawnSync(command, args, { cwd: ROOT, stdio: ['ignore', 'pipe', 'pipe'] });
    assert.equal(r.status, 0, String(r.stderr));
    assert.equal(String(r.stdout), FRAME);
  },
  'an error carries its code'() {
    assert.throws(() => new Renderer(2, 1).render(new Int32Array(4)), {
      code: 'InvalidArg',
      message: 'Expected Uint32Array, got Int32Array',
    });
    assert.throws(() => new Renderer(65536, 1), { code: 'GenericFailure', message: 'Failed to convert u32 to u16' });
    // No runtime may read a size out of a string or an object.
    for (const [value, name] of [['2', 'String'], [{}, 'Object'], [true, 'Boolean']]) {
      assert.throws(() => new Renderer(value, 1), {
        code: 'NumberExpected',
        message: `Failed to convert napi value ${name} into native type \`std::uint16_t\` (a number from 0 to 65535)`,
      });
    }
  },
  'a guard enters and leaves full-screen mode in a pseudo-terminal'() {
    const command = self('guard').map((word) => `'${word.replaceAll("'", "'\\''")}'`).join(' ');
    const r = spawnSync('script', ['-qec', `stty cols 33 rows 11; ${command}`, '/dev/null'], {
      cwd: ROOT,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const output = String(r.stdout);
    assert.equal(r.status, 0, `${output}\n${r.stderr}`);
    const entered = output.indexOf('\x1b[?1049h');
    const left = output.indexOf('\x1b[?1049l');
    assert.ok(entered >= 0 && left > entered, `alternate screen entered, then left:\n${JSON.stringify(output)}`);
    assert.match(output, /size \{"cols":33,"rows":11\} \{"cols":33,"rows":11\}/);
  },
};

const role = process.argv[2];
if (role) {
  roles[role]();
} else {
  let passed = 0;
  let failed = 0;
  const runtime = globalThis.Deno ? `deno ${globalThis.Deno.version.deno}`
    : globalThis.Bun ? `bun ${globalThis.Bun.version}` : `node ${process.version}`;
  for (const [name, check] of Object.entries(checks)) {
    try {
      check();
      passed++;
      console.log(`ok - ${name}`);
    } catch (error) {
      failed++;
      console.log(`not ok - ${name}\n${String(error?.stack ?? error).replace(/^/gm, '  ')}`);
    }
  }
  console.log(`# ${runtime}`);
  console.log(`smoke: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}
