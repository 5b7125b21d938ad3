'use strict';
// Values that JavaScript throws while the module reads an argument, and how
// they reach the caller. A value refused as text is described for the
// message; what its getters or proxy traps throw meanwhile becomes the cause
// of the usual StringExpected error, while what a cell buffer's getters
// throw is what the caller gets.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer, WASM } = require('./lib/native.js');

const STRING = 'native type `std::string`';
const r = new Renderer(1, 1);

function caught(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  assert.fail('expected a throw');
}

const throwers = [
  ['a getter', (value) => ({ get boom() { throw value; } }), 'Object'],
  ['a proxy trap', (value) => new Proxy({}, { ownKeys() { throw value; } }), 'Object'],
  ['an array element getter', (value) => Object.defineProperty([], 0, { get() { throw value; }, enumerable: true }), 'Object'],
  ['a function name getter', (value) => Object.defineProperty(function () {}, 'name', { get() { throw value; } }), 'Function'],
];

test('whatever is thrown while a value is described is the cause of a StringExpected error', () => {
  const thrownValues = [
    ['an Error with a cause', new RangeError('outer', { cause: 'inner' })],
    ['a string', 'plain text'],
    ['a number', 42],
    ['a symbol', Symbol('s')],
    ['undefined', undefined],
    ['an object with a throwing toString', { toString() { throw new Error('no'); } }],
  ];
  for (const [where, make, shownAs] of throwers) {
    for (const [what, value] of thrownValues) {
      const error = caught(() => r.writeRaw(make(value)));
      const label = `${what} from ${where}`;
      assert.equal(Object.getPrototypeOf(error), Error.prototype, label);
      assert.equal(error.code, 'StringExpected', label);
      assert.equal(error.message, `Failed to convert JavaScript value \`${shownAs}\` into ${STRING}`, label);
      assert.equal('cause' in error, true, label);
      assert.equal(error.cause, value, label);
    }
  }
  // Nothing stayed pending.
  assert.equal(r.width, 1);
});

// The WebAssembly runtime keeps its own records in ordinary objects, which
// such accessors reach (a difference written down in docs/platforms.md).
const RUNTIME_SETS_PROPERTIES = WASM && 'the WebAssembly runtime sets properties of its own that the accessors reach';

test('prototype accessors cannot reach the value kept for a thrown value', { skip: RUNTIME_SETS_PROPERTIES }, () => {
  let armed = false;
  // A descriptor without a prototype: once Object.prototype has a `value`
  // accessor, an ordinary descriptor object would seem to carry a value too.
  const trap = Object.assign(Object.create(null), {
    get() { if (armed) throw new Error('trap'); },
    set() {},
    configurable: true,
  });
  const whileTrapped = (call) => {
    try {
      Object.defineProperty(Object.prototype, 'value', trap);
      Object.defineProperty(Array.prototype, '0', trap);
      armed = true;
      return caught(call);
    } finally {
      armed = false;
      delete Object.prototype.value;
      delete Array.prototype[0];
    }
  };
  const [, getter] = throwers[0];
  const original = new TypeError('orig');
  assert.equal(whileTrapped(() => r.writeRaw(getter(original))).cause, original);
  assert.equal(whileTrapped(() => r.writeRaw(getter(7))).cause, 7);
});

test('an exception already pending wins over the conversion error', () => {
  const fromGetter = new RangeError('size getter');
  const frame = { cells: new Uint32Array(2), height: 1, get width() { throw fromGetter; } };
  assert.equal(caught(() => r.renderDiff(frame)), fromGetter);
  // The module is usable afterwards: nothing stayed pending.
  assert.equal(r.width, 1);
});
