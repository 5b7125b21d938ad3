#!/usr/bin/env node
'use strict';
// Builds the libFuzzer targets (fuzz/<target>/, with ASan and UBSan) in
// build-fuzz/ and runs each for a bounded time, starting from its committed
// seed corpus. Exits non-zero when any target finds a fault; the input that
// shows it is kept in build-fuzz/artifacts/.
//   node scripts/fuzz.js                  each target for 300 s
//   node scripts/fuzz.js --seconds 60     each target for 60 s (CI)
//   node scripts/fuzz.js --only encoder   one target
//   node scripts/fuzz.js --merge          afterwards, minimise what was found into the seed corpora
// CELLDELTA_FUZZ_CXX names the compiler (default clang++-19).
const { spawnSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build-fuzz');
const compiler = process.env.CELLDELTA_FUZZ_CXX || 'clang++-19';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
}
const seconds = Number(option('--seconds', '300'));
const only = option('--only', null);
const merge = process.argv.includes('--merge');
if (!(seconds > 0)) {
  console.error('celldelta: --seconds needs a positive number');
  process.exit(2);
}

function run(command, args) {
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) {
    console.error(`celldelta: cannot run ${command} (${result.error.message})`);
    process.exit(1);
  }
  if (result.status !== 0) process.exit(result.status ?? 1);
}

if (spawnSync(compiler, ['--version'], { stdio: 'ignore' }).error) {
  console.error(`celldelta: ${compiler} not found; install clang-19 and libclang-rt-19-dev (or set CELLDELTA_FUZZ_CXX)`);
  process.exit(1);
}
run('cmake', ['-S', root, '-B', buildDir, `-DCMAKE_CXX_COMPILER=${compiler}`, '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
  '-DCELLDELTA_FUZZ=ON']);
run('cmake', ['--build', buildDir, '--target', 'fuzz', '--parallel', String(os.availableParallelism?.() ?? os.cpus().length)]);

const targets = fs.readdirSync(path.join(root, 'fuzz'), { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && (!only || entry.name === only))
  .map((entry) => entry.name);
if (targets.length === 0) {
  console.error(`celldelta: no fuzz target ${only}`);
  process.exit(2);
}

// The last status line and the number of instrumented edges, from the
// fuzzer's standard error.
function summary(log) {
  const edges = /INFO: Loaded \d+ modules?\s+\((\d+) inline 8-bit counters\)/.exec(log);
  const done = [...log.matchAll(/#(\d+)\s+DONE\s+cov: (\d+) ft: (\d+) corp: (\d+)\/\S+.*?exec\/s: (\d+)/g)].pop();
  if (!done) return null;
  return { runs: Number(done[1]), cov: Number(done[2]), ft: Number(done[3]), corpus: Number(done[4]),
    execPerSec: Number(done[5]), edges: edges ? Number(edges[1]) : null };
}

function fuzz(target) {
  const binary = path.join(buildDir, 'fuzz', `${target}_fuzz`);
  const seeds = path.join(root, 'fuzz', target, 'corpus');
  const work = path.join(buildDir, 'corpus', target);
  const artifacts = path.join(buildDir, 'artifacts');
  for (const dir of [seeds, work, artifacts]) fs.mkdirSync(dir, { recursive: true });
  // New inputs go into the first corpus directory, so the seeds stay as committed.
  const args = [`-max_total_time=${seconds}`, '-print_final_stats=1', '-timeout=20', '-rss_limit_mb=2560',
    `-artifact_prefix=${artifacts}${path.sep}${target}-`, work, seeds];
  console.log(`\n== ${target}: ${seconds} s`);
  return new Promise((resolve) => {
    const child = spawn(binary, args, { cwd: buildDir, stdio: ['ignore', 'inherit', 'pipe'] });
    let log = '';
    let shown = 0;
    // Progress lines are many; the rest (findings above all) is shown.
    const show = (lines) => {
      for (const line of lines) {
        if (line && !/^#\d+\s+(NEW|REDUCE|pulse|INITED)/.test(line)) process.stderr.write(`${line}\n`);
      }
    };
    child.stderr.on('data', (chunk) => {
      log += chunk;
      const end = log.lastIndexOf('\n') + 1;
      show(log.slice(shown, end).split('\n'));
      shown = Math.max(shown, end);
    });
    child.on('close', (code, signal) => {
      show(log.slice(shown).split('\n'));
      resolve({ target, code: code ?? signal, stats: summary(log) });
    });
  });
}

function minimise(target) {
  const binary = path.join(buildDir, 'fuzz', `${target}_fuzz`);
  const seeds = path.join(root, 'fuzz', target, 'corpus');
  const merged = path.join(buildDir, 'merged', target);
  fs.rmSync(merged, { recursive: true, force: true });
  fs.mkdirSync(merged, { recursive: true });
  run(binary, ['-set_cover_merge=1', merged, seeds, path.join(buildDir, 'corpus', target)]);
  fs.rmSync(seeds, { recursive: true, force: true });
  fs.cpSync(merged, seeds, { recursive: true });
}

(async () => {
  const results = [];
  for (const target of targets) results.push(await fuzz(target));
  console.log('\ntarget      result   runs        exec/s   coverage (edges)   features   corpus');
  for (const { target, code, stats } of results) {
    const verdict = code === 0 ? 'clean' : `FAULT (${code})`;
    const s = stats ?? {};
    const cov = s.cov === undefined ? '-' : `${s.cov}${s.edges ? ` of ${s.edges}` : ''}`;
    console.log(`${target.padEnd(12)}${verdict.padEnd(9)}${String(s.runs ?? '-').padEnd(12)}` +
      `${String(s.execPerSec ?? '-').padEnd(9)}${cov.padEnd(19)}${String(s.ft ?? '-').padEnd(11)}${s.corpus ?? '-'}`);
  }
  const failed = results.filter((r) => r.code !== 0);
  if (failed.length > 0) {
    console.error(`\ncelldelta: ${failed.map((r) => r.target).join(', ')} found a fault; see build-fuzz/artifacts/`);
    process.exit(1);
  }
  if (merge) for (const target of targets) minimise(target);
})();
