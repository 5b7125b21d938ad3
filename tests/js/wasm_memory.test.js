'use strict';
// The WebAssembly build where memory runs out: built without exceptions, an
// update that finds no room must still fail as natively (GenericFailure,
// the frame forgotten so that the next update draws it whole), never trap.
// Its memory is used up from outside, by allocations that touch no page.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { findWasm, instantiate } = require('../../lib/loader/wasm.js');
const { adaptRenderer } = require('../../lib/loader/renderer.js');

const ROOT = path.resolve(__dirname, '..', '..');
const dir = findWasm(ROOT);

// Grabs WebAssembly memory in ever smaller blocks until no block of 64 KiB
// is left: what fails then is growth, as when a large update meets a full
// heap. (With no byte left at all, natively too the error's own message
// would find no memory.)
function useUpMemory(wasm) {
  const held = [];
  for (let size = 256 << 20; size >= 64 << 10; size >>= 1) {
    for (let at = wasm.malloc(size); at !== 0; at = wasm.malloc(size)) held.push(at);
  }
  return () => held.forEach((at) => wasm.free(at));
}

// Every cell a different wide character in its own colours: an update of
// about 60 bytes a cell, beyond ASCII.
function busyFrame(width, height, seed) {
  const cells = new Uint32Array(2 * width * height);
  for (let i = 0; i < width * height; i++) {
    cells[2 * i] = i % width === width - 1 ? 0x41 : (i % 2 === 0 ? 0x4e00 + ((i + seed) % 20000) : 0x110000);
    cells[2 * i + 1] = ((i + seed) % 256) | (((i * 7 + seed) % 256) << 8) | (1 << 16);
  }
  return cells;
}

test('an update with no memory for it fails as GenericFailure, and the next one draws the frame whole', { skip: !dir && 'no WebAssembly build' }, () => {
  for (const options of [{}, { compact: true, fullWidth: true }, { colors: '16', synchronized: true }]) {
    const { exports, instance, heap } = instantiate(dir);
    const Renderer = adaptRenderer(exports.Renderer, instance.exports, heap);
    const [width, height] = [300, 100];
    const blank = new Uint32Array(2 * width * height).fill(0x20);
    const busy = busyFrame(width, height, 1);
    const renderer = new Renderer(width, height, options);
    // The expected update is made in an instance of its own: renderers of
    // one instance make their updates in one shared buffer, which a busy
    // frame drawn there would already have grown.
    const reference = instantiate(dir);
    const fresh = new (adaptRenderer(reference.exports.Renderer, reference.instance.exports, reference.heap))(
      width, height, options);
    renderer.renderDiff(blank);
    fresh.renderDiff(blank);
    const expected = fresh.renderDiff(busy);
    renderer.renderDiff(blank);

    const giveBack = useUpMemory(instance.exports);
    assert.throws(() => renderer.renderDiff(busy), {
      code: 'GenericFailure',
      message: `Failed to allocate the update for ${width} x ${height} cells`,
    }, JSON.stringify(options));
    giveBack();
    // Forgotten: drawn whole, as a renderer that has drawn nothing yet.
    const again = new Renderer(width, height, options);
    assert.equal(renderer.renderDiff(busy), again.renderDiff(busy), JSON.stringify(options));
    assert.ok(expected.length > 0);
  }
});

test('a grid whose size does not fit 32 bits is refused, not wrapped into a small one', { skip: !dir && 'no WebAssembly build' }, () => {
  const { exports, instance, heap } = instantiate(dir);
  const Renderer = adaptRenderer(exports.Renderer, instance.exports, heap);
  // 65535 x 32769 cells of 8 bytes: 17 GB, which in 32 bits is 1 MB.
  for (const [width, height, layout] of [[65535, 32769, 'basic'], [32768, 32768, 'rgb']]) {
    assert.throws(() => new Renderer(width, height, { layout }), {
      code: 'GenericFailure',
      message: `Failed to allocate frame storage for ${width} x ${height} cells`,
    });
  }
});

test('a frame that is a view into a large buffer costs WebAssembly memory for the view alone', { skip: !dir && 'no WebAssembly build' }, () => {
  const { exports, instance, heap } = instantiate(dir);
  const Renderer = adaptRenderer(exports.Renderer, instance.exports, heap);
  const renderer = new Renderer(2, 1);
  const large = new Uint32Array(32 << 20); // 128 MB
  const view = large.subarray(1000, 1004);
  view.set([0x41, 0xffff, 0x41, 0xffff]);
  const before = instance.exports.memory.buffer.byteLength;
  assert.equal(renderer.renderDiff(view), '\x1b[0m\x1b[1;1HAA');
  for (let k = 0; k < 20; k++) {
    view[0] = 0x42 + k;
    assert.equal(renderer.renderDiff(view), `\x1b[0m\x1b[1;1H${String.fromCharCode(0x42 + k)}`);
  }
  assert.ok(instance.exports.memory.buffer.byteLength - before < 1 << 20, 'memory grew by the buffer');
});
