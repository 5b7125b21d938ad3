'use strict';
// Refused arguments and receivers: each failure throws one plain Error with
// the exact message and code, and changes nothing.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { INDEX, Renderer, TerminalGuard, ESC } = require('./lib/native.js');
const { cellArray, style } = require('./lib/frames.js');
const { runScenario } = require('./lib/terminal.js');

const U16 = 'native type `std::uint16_t` (a number from 0 to 65535)';
const STRING = 'native type `std::string`';
const UNWRAP = 'Failed to unwrap exclusive reference of `Renderer` type from napi value';
const notNumber = (type) => `Failed to convert napi value ${type} into ${U16}`;
const notText = (description) => `Failed to convert JavaScript value \`${description}\` into ${STRING}`;
const TOO_BIG = 'Failed to convert u32 to u16';
const NO_REFERENCE = 'Failed to create reference from TypedArray';
const NOT_TYPED = 'Get TypedArray info failed';
const wrongArray = (name) => `Expected Uint32Array, got ${name}Array`;

const FRAME = cellArray([['h'], ['i', style({ fg: 1, attrs: 1 })]]);
const getter = (name) => Object.getOwnPropertyDescriptor(Renderer.prototype, name).get;

function cyclic() {
  const object = { a: 1 };
  object.self = object;
  return object;
}

function selfNamed() {
  const f = function () {};
  Object.defineProperty(f, 'name', { value: f });
  return f;
}

// [what, call on the 2 x 1 renderer r, message, code]
const CASES = [
  ['constructor with one argument', () => new Renderer(80), notNumber('Undefined'), 'NumberExpected'],
  ['constructor with no argument', () => new Renderer(), notNumber('Undefined'), 'NumberExpected'],
  ['width given as a string of digits', () => new Renderer('80', 24), notNumber('String'), 'NumberExpected'],
  ['height given as null', () => new Renderer(80, null), notNumber('Null'), 'NumberExpected'],
  ['width given as an object', () => new Renderer({ valueOf: () => 3 }, 1), notNumber('Object'), 'NumberExpected'],
  ['width given as a bigint', () => new Renderer(10n, 1), notNumber('Unknown'), 'NumberExpected'],
  ['width 65536', () => new Renderer(65536, 1), TOO_BIG, 'GenericFailure'],
  ['width -1 (read as 4294967295)', () => new Renderer(-1, 1), TOO_BIG, 'GenericFailure'],
  ['width getter on a plain object', () => getter('width').call({}), UNWRAP, 'InvalidArg'],
  ['height getter on an unwrapped Renderer', () => getter('height').call(Object.create(Renderer.prototype)), UNWRAP, 'InvalidArg'],
  ['render with no argument', (r) => r.render(), NO_REFERENCE, 'InvalidArg'],
  ['render with a number', (r) => r.render(4), NO_REFERENCE, 'InvalidArg'],
  ['renderDiff with an ordinary array', (r) => r.renderDiff([104, 0, 105, 0]), NOT_TYPED, 'InvalidArg'],
  ['render with a DataView', (r) => r.render(new DataView(new ArrayBuffer(16))), NOT_TYPED, 'InvalidArg'],
  ['render with an Int32Array', (r) => r.render(new Int32Array(4)), wrongArray('Int32'), 'InvalidArg'],
  ['renderDiff with a Uint8ClampedArray', (r) => r.renderDiff(new Uint8ClampedArray(16)), wrongArray('Uint8Clamped'), 'InvalidArg'],
  ['render with a Float64Array', (r) => r.render(new Float64Array(4)), wrongArray('Float64'), 'InvalidArg'],
  ['render with a BigUint64Array', (r) => r.render(new BigUint64Array(4)), wrongArray('Unknown'), 'InvalidArg'],
  ['renderDiff with a BigInt64Array', (r) => r.renderDiff(new BigInt64Array(4)), wrongArray('Unknown'), 'InvalidArg'],
  ['render with 3 of the 4 elements needed', (r) => r.render(FRAME.subarray(0, 3)), 'Expected at least 4 cell array elements, got 3', 'InvalidArg'],
  ['renderDiff with an empty array', (r) => r.renderDiff(new Uint32Array(0)), 'Expected at least 4 cell array elements, got 0', 'InvalidArg'],
  ['resize with a string height', (r) => r.resize(10, '5'), notNumber('String'), 'NumberExpected'],
  ['resize with a width above 65535', (r) => r.resize(70000, 5), TOO_BIG, 'GenericFailure'],
  ['resize beyond memory (34 GB of frame)', (r) => r.resize(65535, 65535), 'Failed to allocate frame storage for 65535 x 65535 cells', 'GenericFailure'],
  ['setRowOffset with no argument', (r) => r.setRowOffset(), notNumber('Undefined'), 'NumberExpected'],
  ['setRowOffset above 65535', (r) => r.setRowOffset(65536), TOO_BIG, 'GenericFailure'],
  ['writeRaw with 42', (r) => r.writeRaw(42), notText('Number 42 '), 'StringExpected'],
  ['writeRaw with a fraction', (r) => r.writeRaw(-1.5), notText('Number -1.5 '), 'StringExpected'],
  ['writeRaw with true', (r) => r.writeRaw(true), notText('Boolean true '), 'StringExpected'],
  ['writeRaw with null', (r) => r.writeRaw(null), notText('Null'), 'StringExpected'],
  ['writeRaw with no argument', (r) => r.writeRaw(), notText('Undefined'), 'StringExpected'],
  ['writeRaw with a symbol', (r) => r.writeRaw(Symbol('s')), notText('Symbol'), 'StringExpected'],
  ['writeRaw with a bigint', (r) => r.writeRaw(7n), notText('Unknown'), 'StringExpected'],
  ['writeRaw with { a: 1 }', (r) => r.writeRaw({ a: 1 }), notText('Object {"a":1}'), 'StringExpected'],
  ['writeRaw with an array', (r) => r.writeRaw(['x', 2]), notText('Object ["x",2]'), 'StringExpected'],
  ['writeRaw with a String object', (r) => r.writeRaw(new String('s')), notText('Object {"0":"s"}'), 'StringExpected'],
  // Shown by kind and length, not element by element (tens of megabytes).
  ['writeRaw with a frame of cells', (r) => r.writeRaw(new Uint32Array(4000000)), notText('Object Uint32Array(4000000)'), 'StringExpected'],
  ['writeRaw with a Buffer', (r) => r.writeRaw(Buffer.from('hi')), notText('Object Uint8Array(2)'), 'StringExpected'],
  ['writeRaw with a cyclic object', (r) => r.writeRaw(cyclic()), notText('Object {"a":1,"self":[Circular]}'), 'StringExpected'],
  ['writeRaw with a BigInt inside an object', (r) => r.writeRaw({ big: 1n, s: 'a"\n' }), notText('Object {"big":1n,"s":"a\\"\\u000a"}'), 'StringExpected'],
  ['writeRaw with deep nesting', (r) => r.writeRaw({ a: { b: { c: { d: { e: 1 } } } } }), notText('Object {"a":{"b":{"c":{"d":{…}}}}}'), 'StringExpected'],
  // toJSON is not called: it could do anything.
  ['writeRaw with an object with toJSON', (r) => r.writeRaw({ toJSON: () => 'x' }), notText('Object {"toJSON":function}'), 'StringExpected'],
  ['writeRaw with a function named foo', (r) => r.writeRaw(function foo() {}), notText('function foo(..) '), 'StringExpected'],
  ['writeRaw with an anonymous function', (r) => r.writeRaw([function () {}][0]), notText('function anonymous(..) '), 'StringExpected'],
  // A description that cannot be made is the error in place of the message.
  ['writeRaw with a function whose name is 5', (r) => r.writeRaw(Object.defineProperty(() => {}, 'name', { value: 5 })), notText('Number 5 '), 'StringExpected'],
  ['writeRaw with a function that is its own name', (r) => r.writeRaw(selfNamed()), notText('Function'), 'StringExpected'],
];

test('refused arguments and receivers', async (t) => {
  const r = new Renderer(2, 1);
  r.renderDiff(FRAME);
  for (const [what, call, message, code] of CASES) {
    await t.test(what, () => {
      assert.throws(
        () => call(r),
        (error) => {
          assert.equal(Object.getPrototypeOf(error), Error.prototype);
          assert.equal(error.message, message);
          assert.equal(error.code, code);
          assert.equal('cause' in error, false);
          return true;
        },
      );
    });
  }
  await t.test('none of the failures changed the renderer', () => {
    assert.deepEqual([r.width, r.height], [2, 1]);
    assert.equal(r.renderDiff(FRAME), `${ESC}[0m`);
  });
});

test('resize fails on the height without touching the width or the stored frame', () => {
  const r = new Renderer(2, 1);
  r.renderDiff(FRAME);
  assert.throws(() => r.resize(10, 'x'), { code: 'NumberExpected' });
  assert.equal(r.width, 2);
  assert.equal(r.renderDiff(FRAME), `${ESC}[0m`);
});

test('numbers are read as ToUint32 of the value', () => {
  const cases = [
    [[80.9, 24.2], [80, 24]],
    [[2 ** 32 + 5, 1], [5, 1]],
    [[NaN, Infinity], [0, 0]],
    [[0, 0], [0, 0]],
    [[65535, 0], [65535, 0]],
  ];
  for (const [args, size] of cases) {
    const r = new Renderer(...args);
    assert.deepEqual([r.width, r.height], size, `new Renderer(${args})`);
  }
  const r = new Renderer(1, 1);
  r.resize(3.7, 2 ** 32 + 2);
  assert.deepEqual([r.width, r.height], [3, 2]);
});

test('extra arguments are ignored', () => {
  const r = new Renderer(2, 1, undefined, 'ignored');
  assert.equal(r.renderDiff(FRAME, 'ignored'), `${ESC}[0m${ESC}[1;1Hh${ESC}[1m${ESC}[38;5;1mi`);
});

test('a grid too large to allocate cannot be constructed', () => {
  assert.throws(() => new Renderer(65535, 65535), {
    message: 'Failed to allocate frame storage for 65535 x 65535 cells',
    code: 'GenericFailure',
  });
});

test('the constructors refuse a call without new, as classes do, and wrap nothing', () => {
  const renderer = new Renderer(2, 1);
  renderer.renderDiff(FRAME);
  const target = {};
  const withoutNew = (name) => ({ name: 'TypeError', message: `Class constructor ${name} cannot be invoked without 'new'` });
  assert.throws(() => Renderer(4000, 2000), withoutNew('Renderer'));
  assert.throws(() => Renderer.call(target, 3, 2), withoutNew('Renderer'));
  assert.throws(() => Renderer.call(renderer, 3, 2), withoutNew('Renderer'));
  // Refused before the arguments are looked at.
  assert.throws(() => Renderer.call(target, 'x'), withoutNew('Renderer'));
  for (const self of [globalThis, target]) assert.throws(() => getter('width').call(self), { message: UNWRAP });
  assert.deepEqual([renderer.width, renderer.height], [2, 1]);
  assert.equal(renderer.renderDiff(FRAME), `${ESC}[0m`);
  // A subclass constructs through super(), which is a construct call.
  class Sized extends Renderer {}
  assert.deepEqual([new Sized(3, 2).width, Reflect.construct(Renderer, [5, 1], Sized).width], [3, 5]);
});

test('the Renderer getters refuse a TerminalGuard as `this`', async () => {
  // A guard needs a terminal: this runs on a pseudo-terminal of its own.
  const { report, exitCode, output } = await runScenario('rendererOnGuard');
  assert.equal(exitCode, 0, output);
  const refused = { name: 'Error', message: UNWRAP, code: 'InvalidArg', plainError: true, hasCause: false };
  assert.deepEqual([report.width, report.height], [refused, refused]);
});

test('each worker thread knows its own renderers as receivers', async () => {
  // Two workers and the main thread make, use and refuse receivers side by
  // side: what a method accepts as `this` is kept per thread.
  const script = `
    const { parentPort } = require('node:worker_threads');
    const { Renderer } = require(${JSON.stringify(INDEX)});
    const renderers = [new Renderer(2, 1), new Renderer(3, 1)];
    const cells = new Uint32Array([0x68, 0xffff, 0x69, 0xffff]);
    let refused = null;
    try { Object.getOwnPropertyDescriptor(Renderer.prototype, 'width').get.call({}); } catch (e) { refused = e.code; }
    parentPort.postMessage([renderers.map((r) => r.width), renderers[0].renderDiff(cells), refused]);`;
  const local = new Renderer(4, 1);
  const results = await Promise.all([1, 2].map(() => new Promise((resolve, reject) => {
    const worker = new Worker(script, { eval: true });
    worker.once('message', resolve);
    worker.once('error', reject);
  })));
  for (const result of results) assert.deepEqual(result, [[2, 3], `${ESC}[0m${ESC}[1;1Hhi`, 'InvalidArg']);
  assert.equal(local.width, 4);
  assert.throws(() => getter('width').call({}), { message: UNWRAP, code: 'InvalidArg' });
});

test('TerminalGuard methods on anything but a guard are stopped before they run', () => {
  // The host checks a method's receiver against its class before the call.
  for (const name of ['getSize', 'leave']) {
    for (const self of [{}, new Renderer(1, 1), Object.create(TerminalGuard.prototype)]) {
      assert.throws(() => TerminalGuard.prototype[name].call(self), { name: 'TypeError', message: 'Illegal invocation' });
    }
  }
});

test('writeRaw describes a large value in a bounded message, cut on a character boundary', () => {
  const r = new Renderer(1, 1);
  const huge = [
    ['a long string inside an object', { s: 'é'.repeat(1e6) }],
    ['many keys', Object.fromEntries(Array.from({ length: 1000 }, (_, i) => [`k${i}`, i]))],
    ['a long array', Array.from({ length: 1e5 }, (_, i) => i)],
    ['a sparse array of ten million', new Array(1e7)],
    ['a function with a long name', Object.defineProperty(() => {}, 'name', { value: 'n'.repeat(1e6) })],
  ];
  for (const [what, value] of huge) {
    assert.throws(() => r.writeRaw(value), (error) => {
      assert.equal(error.code, 'StringExpected', what);
      assert.ok(error.message.length < 300, `${what}: ${error.message.length} characters`);
      assert.match(error.message, /^Failed to convert JavaScript value `.+…` into native type `std::string`$/u, what);
      assert.doesNotMatch(error.message, /\ufffd/, what);
      return true;
    });
  }
});
