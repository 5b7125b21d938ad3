'use strict';
// readInput on a real stream: events as the bytes arrive, the Escape key
// after a quiet time (and not when the rest of a sequence follows), an
// unfinished paste at the end of the stream, and stop().
const test = require('node:test');
const assert = require('node:assert/strict');
const { PassThrough } = require('node:stream');
const { once } = require('node:events');
const { readInput } = require('celldelta/input');

const keysOf = (events) => events.map((e) => (e.type === 'key' ? e.key : e.type));

function reader(options) {
  const stream = new PassThrough();
  const events = [];
  const stop = readInput(stream, (event) => events.push(event), options);
  return { stream, events, stop };
}

// Resolves once `events` holds `count` events.
async function until(events, count) {
  while (events.length < count) await new Promise((resolve) => setTimeout(resolve, 5));
}

test('a lone ESC becomes the Escape key after the quiet time; an ESC the rest follows does not', async () => {
  const { stream, events, stop } = reader({ escapeTimeout: 40 });
  stream.write('\x1b');
  stream.write('[1;5A');
  stream.write('\x1b');
  await until(events, 2);
  assert.deepEqual(keysOf(events), ['up', 'escape']);
  assert.equal(events[0].ctrl, true);
  stop();
});

test('a reply the quiet time cuts is still a reply: after its ESC, and after more of it', async () => {
  const { stream, events, stop } = reader({ escapeTimeout: 5 });
  stream.write('\x1b');
  await until(events, 1);
  stream.write('[?2026;2$y');
  await until(events, 2);
  stream.write('\x1b[?20');
  // Past the quiet time the begun sequence still waits for its end.
  await new Promise((resolve) => setTimeout(resolve, 60));
  stream.write('04;1$yx');
  await until(events, 4);
  assert.deepEqual(keysOf(events), ['escape', 'mode', 'mode', 'x']);
  stop();
});

test('a character split between reads waits for its last byte however long the quiet time, after an ESC (Alt) too', async () => {
  for (const [first, last, alt] of [[[0xe6, 0xbc], [0xa2], false], [[0x1b, 0xe6], [0xbc, 0xa2], true]]) {
    const { stream, events, stop } = reader({ escapeTimeout: 5 });
    stream.write(Buffer.from(first));
    await new Promise((resolve) => setTimeout(resolve, 60));
    assert.deepEqual(events, []);
    stream.write(Buffer.from(last));
    await until(events, 1);
    assert.deepEqual(keysOf(events), ['漢']);
    assert.equal(events[0].alt, alt);
    stop();
  }
});

test('the end of the stream gives out what is held, an unfinished paste too, then an end event', async () => {
  const { stream, events } = reader();
  stream.end('x\x1b[200~half a paste');
  await once(stream, 'end');
  assert.deepEqual(events, [
    {
      type: 'key', key: 'x', ctrl: false, alt: false, shift: false, sequence: 'x',
      super: false, hyper: false, meta: false, capsLock: false, numLock: false, action: 'press',
    },
    { type: 'paste', text: 'half a paste' },
    { type: 'end' },
  ]);
  assert.equal(stream.listenerCount('data'), 0, 'reading has stopped');
});

test('an error on the stream ends reading with an end event that carries it, and is not thrown', async () => {
  const { stream, events } = reader();
  stream.write('a\x1b');
  const failure = Object.assign(new Error('read EIO'), { code: 'EIO' });
  const closed = new Promise((resolve) => stream.on('close', resolve));
  stream.destroy(failure);
  await closed;
  assert.deepEqual(events.map((e) => e.type === 'key' ? e.key : e.type), ['a', 'escape', 'end']);
  assert.equal(events[2].error, failure);
  assert.equal(stream.listenerCount('error'), 0);
});

test('stop() ends reading at once, even in the middle of a chunk, and releases the stream', async () => {
  const stream = new PassThrough();
  const seen = [];
  const stop = readInput(stream, (event) => {
    seen.push(event.key);
    if (event.key === 'q') stop();
  });
  stream.write('aq\x1bbc');
  await new Promise(setImmediate);
  stream.write('\x1b');
  assert.deepEqual(seen, ['a', 'q']);
  assert.equal(stream.listenerCount('data'), 0);
  assert.equal(stream.listenerCount('end'), 0);
  assert.equal(stream.isPaused(), true);
  stop();
});

test('readInput refuses a missing callback and a bad escapeTimeout', () => {
  const stream = new PassThrough();
  assert.throws(() => readInput(stream), TypeError);
  assert.throws(() => readInput({}, () => {}), TypeError);
  for (const escapeTimeout of [-1, NaN, '30', Infinity, 2 ** 31]) {
    assert.throws(() => readInput(stream, () => {}, { escapeTimeout }), RangeError);
  }
  assert.equal(stream.listenerCount('data'), 0, 'nothing was attached');
  readInput(stream, () => {}, { escapeTimeout: 2 ** 31 - 1 })();
});
