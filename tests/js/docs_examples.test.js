'use strict';
// Every code block of the README and of docs/ runs, so that no example goes
// stale. A block's fence says how it runs:
//   ```js / ```mjs      run with node (CommonJS / ES module) from inside the
//                       package, so `require('celldelta')` finds this checkout;
//                       it must exit 0
//   ```js pty           the same on a pseudo-terminal of 80 x 24; once it has
//                       drawn, the keys after `keys=` (default q) are typed and
//                       it must exit 0
//   ```ts               compiled with tsc --strict against the package's types
//   ```<any> fragment   part of a larger program, or a shell command: not run
//   ```text             output, not code
// A fence with no language is refused: say what the block is.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const pty = require('@lydell/node-pty');

const ROOT = path.resolve(__dirname, '..', '..');
const RUN_DIR = path.join(ROOT, 'build', 'docs-examples');
const TSC = path.join(ROOT, 'node_modules', '.bin', 'tsc');

function documents() {
  const docs = path.join(ROOT, 'docs');
  const inDocs = fs.existsSync(docs)
    ? fs.readdirSync(docs).filter((name) => name.endsWith('.md')).sort().map((name) => path.join('docs', name))
    : [];
  return ['README.md', ...inDocs];
}

// The fenced blocks of a markdown file, with the line each starts on.
function blocksOf(file) {
  const lines = fs.readFileSync(path.join(ROOT, file), 'utf8').split('\n');
  const blocks = [];
  for (let i = 0; i < lines.length; i++) {
    const open = /^```(.*)$/.exec(lines[i]);
    if (!open) continue;
    const [lang = '', ...words] = open[1].trim().split(/\s+/).filter(Boolean);
    const start = i + 1;
    const body = [];
    for (i++; i < lines.length && !lines[i].startsWith('```'); i++) body.push(lines[i]);
    const keys = words.find((w) => w.startsWith('keys='));
    blocks.push({
      file,
      line: start,
      lang,
      fragment: words.includes('fragment'),
      pty: words.includes('pty'),
      keys: keys ? keys.slice('keys='.length) : 'q',
      code: body.join('\n') + '\n',
    });
  }
  return blocks;
}

const allBlocks = documents().flatMap(blocksOf);
const name = (b) => `${b.file}:${b.line}`;

function writeBlock(block, ext) {
  fs.mkdirSync(RUN_DIR, { recursive: true });
  const file = path.join(RUN_DIR, `${block.file.replace(/[/.]/g, '_')}_${block.line}${ext}`);
  fs.writeFileSync(file, block.code);
  return file;
}

const env = { ...process.env, CELLDELTA_NATIVE: process.env.CELLDELTA_NATIVE ?? path.join(ROOT, 'build', 'Release', 'celldelta.node') };

function runInPipe(block, file) {
  const r = spawnSync(process.execPath, [file], { cwd: RUN_DIR, env, encoding: 'utf8', timeout: 20000 });
  assert.ifError(r.error);
  assert.equal(r.status, 0, `${name(block)} exited ${r.status} ${r.signal ?? ''}\n${r.stdout}\n${r.stderr}`);
}

function runOnTerminal(block, file) {
  return new Promise((resolve, reject) => {
    const child = pty.spawn(process.execPath, [file], { cols: 80, rows: 24, cwd: RUN_DIR, env });
    let output = '';
    let typed = false;
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`${name(block)} did not exit after its keys; it wrote:\n${JSON.stringify(output.slice(-2000))}`));
    }, 15000);
    child.onData((data) => {
      output += data;
      if (!typed) {
        typed = true;
        setTimeout(() => child.write(block.keys), 300);
      }
    });
    child.onExit(({ exitCode, signal }) => {
      clearTimeout(timer);
      if (exitCode === 0) resolve();
      else reject(new Error(`${name(block)} exited ${exitCode} (signal ${signal}); it wrote:\n${JSON.stringify(output.slice(-2000))}`));
    });
  });
}

test('every code block says what it is', () => {
  const unnamed = allBlocks.filter((b) => b.lang === '').map(name);
  assert.deepEqual(unnamed, [], 'blocks without a language: give them one (text for output, or mark them fragment)');
  const unknown = allBlocks.filter((b) => !b.fragment && !['js', 'mjs', 'ts', 'text'].includes(b.lang)).map(name);
  assert.deepEqual(unknown, [], 'blocks that would not run: mark them fragment or make them js, mjs or ts');
});

for (const block of allBlocks) {
  if (block.fragment || !['js', 'mjs'].includes(block.lang)) continue;
  test(`${name(block)} runs${block.pty ? ' on a terminal' : ''}`, async () => {
    const file = writeBlock(block, block.lang === 'mjs' ? '.mjs' : '.js');
    if (block.pty) await runOnTerminal(block, file);
    else runInPipe(block, file);
  });
}

const typed = allBlocks.filter((b) => !b.fragment && b.lang === 'ts');
if (typed.length > 0) {
  test(`the TypeScript blocks (${typed.map(name).join(', ')}) compile under --strict`, () => {
    const files = typed.map((b) => writeBlock(b, '.mts'));
    const r = spawnSync(TSC, ['--noEmit', '--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext',
      '--target', 'es2022', ...files], { cwd: ROOT, encoding: 'utf8' });
    assert.ifError(r.error);
    assert.equal(r.status, 0, `tsc reported:\n${r.stdout}${r.stderr}`);
  });
}
