'use strict';
// Values that JavaScript throws while the module describes an argument, and
// how they reach the caller. writeRaw describes an object with JSON.stringify,
// so a throwing toJSON puts any value in the module's path.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Renderer } = require('./lib/native.js');

const r = new Renderer(1, 1);
const throwing = (value) => ({ toJSON() { throw value; } });

function caught(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  assert.fail('expected a throw');
}

test('an Error thrown by JavaScript comes out as that very object', async (t) => {
  const withCause = new RangeError('outer', { cause: 'inner' });
  const plain = new TypeError('mine');
  for (const [what, value] of [['a TypeError', plain], ['an Error with a cause', withCause]]) {
    await t.test(what, () => {
      const error = caught(() => r.writeRaw(throwing(value)));
      assert.equal(error, value);
      assert.equal('code' in error, false);
    });
  }
  await t.test('the TypeError of JSON.stringify for a BigInt', () => {
    const error = caught(() => r.writeRaw({ big: 1n }));
    assert.equal(Object.getPrototypeOf(error), TypeError.prototype);
    assert.match(error.message, /BigInt/);
    assert.equal('code' in error, false);
  });
});

test('any other thrown value becomes a GenericFailure Error with its string form', async (t) => {
  const errorCause = new Error('root');
  const objectCause = { cause: 'deeper' };
  const cyclic = { toString: () => 'cyclic' };
  cyclic.cause = cyclic;
  // [what, thrown value, message, has cause, cause]
  const cases = [
    ['a string', 'plain text', 'plain text', false],
    ['a number', 42, '42', false],
    ['an object with a cause of 7', { cause: 7 }, '[object Object]', true, 7],
    ['an object with an Error as cause', { toString: () => 'custom', cause: errorCause }, 'custom', true, errorCause],
    ['a cause that is an object with its own cause', { cause: objectCause }, '[object Object]', true, objectCause],
    ['an object that is its own cause', cyclic, 'cyclic', true, cyclic],
    ['an object with an undefined cause', { cause: undefined }, '[object Object]', false],
    ['an object with a null cause', { cause: null }, '[object Object]', false],
    ['an object whose cause getter throws', { get cause() { throw new Error('getter'); } }, '[object Object]', false],
    ['a function with a cause (only objects have causes)', Object.assign(() => {}, { cause: 1 }), '() => {}', false],
    ['an object whose string form throws', { toString() { throw new Error('no'); } }, '', false],
    ['an object whose string form throws, with a cause', { toString() { throw new Error('no'); }, cause: 7 }, '', false],
  ];
  for (const [what, value, message, hasCause, cause] of cases) {
    await t.test(what, () => {
      const error = caught(() => r.writeRaw(throwing(value)));
      assert.equal(Object.getPrototypeOf(error), Error.prototype);
      assert.equal(error.message, message);
      assert.equal(error.code, 'GenericFailure');
      assert.equal('cause' in error, hasCause);
      if (hasCause) assert.equal(error.cause, cause);
    });
  }
});

test('a thrown value without a string form leaves the exception String() threw', () => {
  const error = caught(() => r.writeRaw(throwing(Symbol('s'))));
  assert.equal(Object.getPrototypeOf(error), TypeError.prototype);
  assert.match(error.message, /Symbol/);
  assert.equal(r.width, 1);
});

test('prototype accessors cannot reach the value kept for a thrown value', () => {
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
  const original = new TypeError('orig');
  assert.equal(whileTrapped(() => r.writeRaw(throwing(original))), original);
  assert.equal(whileTrapped(() => r.writeRaw(throwing({ cause: 7 }))).cause, 7);
});

test('an exception already pending wins over the conversion error', () => {
  const fromGetter = new RangeError('name getter');
  const fn = Object.defineProperty(function () {}, 'name', {
    get() {
      throw fromGetter;
    },
  });
  assert.equal(caught(() => r.writeRaw(fn)), fromGetter);
  // The module is usable afterwards: nothing stayed pending.
  assert.equal(r.width, 1);
});
