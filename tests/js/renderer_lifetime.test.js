'use strict';
// A Renderer's frame lives as long as its object, or until dispose().
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { INDEX, Renderer, WASM } = require('./lib/native.js');

test('collected renderers give their frame storage back', () => {
  // 60 renderers of 8 MB each, dropped one after the other: without the
  // finalizer freeing them the process would grow by 480 MB.
  const script = `
    const { Renderer } = require(${JSON.stringify(INDEX)});
    (async () => {
      const start = process.memoryUsage().rss;
      for (let i = 0; i < 60; i++) {
        new Renderer(1000, 1000).renderDiff(new Uint32Array(2000000));
        globalThis.gc();
        await new Promise(setImmediate);
      }
      console.log(Math.round((process.memoryUsage().rss - start) / 2 ** 20));
    })();`;
  const grownMb = Number(execFileSync(process.execPath, ['--expose-gc', '-e', script]).toString());
  assert.ok(grownMb < 160, `grew by ${grownMb} MB`);
});

// Runs a script in a child and returns what it printed on standard error as
// JSON; standard output (where render writes) goes to /dev/null.
function runChild(script, nodeArgs = []) {
  const result = require('node:child_process').spawnSync(process.execPath, [...nodeArgs, '-e', script], {
    stdio: ['ignore', 'ignore', 'pipe'],
    timeout: 120_000,
  });
  assert.equal(result.status, 0, result.stderr.toString());
  return JSON.parse(result.stderr.toString());
}

test('a timer loop making large renderers stays bounded without gc()', { timeout: 180_000 }, () => {
  // 300 renderers of 2000 x 1000 cells hold 4.8 GB of frames between them,
  // unless the collector knows about them and collects as it goes. The child
  // stops early once past the bound.
  const bound = 512 * 2 ** 20;
  const script = `
    const { Renderer } = require(${JSON.stringify(INDEX)});
    const cells = new Uint32Array(4000000).fill(120);
    let peak = 0;
    let made = 0;
    const step = () => {
      new Renderer(2000, 1000).render(cells);
      made++;
      peak = Math.max(peak, process.memoryUsage().rss);
      if (made < 300 && peak <= ${bound}) return setTimeout(step, 0);
      process.stderr.write(JSON.stringify({ made, peakMb: Math.round(peak / 2 ** 20) }));
    };
    step();`;
  const { made, peakMb } = runChild(script);
  assert.ok(peakMb <= bound / 2 ** 20, `the process grew to ${peakMb} MB after ${made} renderers`);
  assert.equal(made, 300);
});

// 300 renderers of 16 MB each, made without yielding to the event loop: the
// frames must go while the loop runs, by collection or by dispose(), or the
// child passes the bound (it stops there).
const LOOP_BOUND = 768 * 2 ** 20;
// The WebAssembly runtime finalizes only on a later turn of the event loop,
// as FinalizationRegistry does: there only dispose() frees within the loop.
const loops = [
  ['dropped renderers are freed during collection, without a turn of the event loop', 'new Renderer(2000, 1000).render(cells);',
    WASM && 'the WebAssembly build finalizes on a later turn of the event loop'],
  ['dispose() frees a renderer that is still reachable', 'const r = new Renderer(2000, 1000); r.render(cells); r.dispose(); kept.push(r);'],
  ['[Symbol.dispose]() does the same', 'const r = new Renderer(2000, 1000); r[Symbol.dispose](); kept.push(r);'],
];
for (const [name, body, skip = false] of loops) {
  test(`a synchronous loop stays bounded: ${name}`, { timeout: 180_000, skip }, () => {
    const script = `
      const { Renderer } = require(${JSON.stringify(INDEX)});
      const cells = new Uint32Array(4000000).fill(120);
      const kept = [];
      let peak = 0;
      let made = 0;
      while (made < 300 && peak <= ${LOOP_BOUND}) {
        ${body}
        made++;
        peak = Math.max(peak, process.memoryUsage().rss);
      }
      process.stderr.write(JSON.stringify({ made, peakMb: Math.round(peak / 2 ** 20) }));`;
    const { made, peakMb } = runChild(script);
    assert.ok(peakMb <= LOOP_BOUND / 2 ** 20, `the process grew to ${peakMb} MB after ${made} renderers`);
    assert.equal(made, 300);
  });
}

test('refused calls while dropped renderers wait to be collected never end the process', { timeout: 120_000 }, () => {
  // Each refusal is an exception that the host rethrows as the call returns;
  // a collection starting right then must not finalize anything in a way
  // that runs JavaScript inside the collector (a V8 fatal error, SIGTRAP).
  const script = `
    const { Renderer, TerminalGuard } = require(${JSON.stringify(INDEX)});
    const refused = [
      (r) => r.writeRaw(1),
      () => new Renderer('x', 1),
      (r) => r.render(5),
      () => new TerminalGuard(65535),
    ];
    for (const call of refused) {
      for (let i = 0; i < 30000; i++) { const r = new Renderer(2, 2); try { call(r); } catch {} }
    }
    for (let i = 0; i < 30000; i++) for (const call of refused) try { call(new Renderer(2, 2)); } catch {}
    process.stdout.write('done');`;
  const result = require('node:child_process').spawnSync(process.execPath, ['-e', script], {
    stdio: ['ignore', 'pipe', 'pipe'],
    timeout: 100_000,
  });
  assert.deepEqual(
    { status: result.status, signal: result.signal, stdout: result.stdout.toString() },
    { status: 0, signal: null, stdout: 'done' },
    result.stderr.toString().slice(0, 2000),
  );
});

test('dispose() gives back the hyperlink table as well as the frame', { timeout: 120_000 }, () => {
  // Four renderers, each with a full table of long URIs (about 250 MB),
  // disposed and still referenced.
  const script = `
    const { Renderer } = require(${JSON.stringify(INDEX)});
    const pad = 'x'.repeat(1900);
    const kept = [];
    const start = process.memoryUsage().rss;
    let peak = 0;
    for (let n = 0; n < 4; n++) {
      const r = new Renderer(10, 10, { layout: 'rgb' });
      for (let i = 0; i < 65535; i++) r.hyperlink('https://example.com/' + n + '/' + i + pad);
      r.dispose();
      kept.push(r);
      peak = Math.max(peak, process.memoryUsage().rss);
    }
    process.stderr.write(JSON.stringify({ grownMb: Math.round((peak - start) / 2 ** 20) }));`;
  const { grownMb } = runChild(script);
  assert.ok(grownMb < 500, `grew by ${grownMb} MB`);
});

test('a disposed renderer refuses every use with one clear error, and disposing again does nothing', () => {
  const renderer = new Renderer(3, 2);
  renderer.dispose();
  renderer.dispose();
  renderer[Symbol.dispose]();
  const uses = {
    width: (r) => r.width,
    height: (r) => r.height,
    lostFrames: (r) => r.lostFrames,
    render: (r) => r.render(new Uint32Array(12)),
    renderDiff: (r) => r.renderDiff(new Uint32Array(12)),
    resize: (r) => r.resize(3, 2),
    setRowOffset: (r) => r.setRowOffset(1),
    writeRaw: (r) => r.writeRaw(''),
  };
  for (const [name, use] of Object.entries(uses)) {
    assert.throws(() => use(renderer), { message: /^This Renderer was disposed/, code: 'GenericFailure' }, name);
  }
  // Other renderers are not affected.
  assert.equal(new Renderer(3, 2).renderDiff(new Uint32Array(12)).length > 0, true);
});
