'use strict';
// The WebAssembly Renderer made to behave as the native one.
//
// Cells: the module reads a frame from WebAssembly memory, and for a typed
// array outside it the runtime copies the array's whole buffer into fresh
// memory on every call. Each renderer keeps one block of its own instead, and
// a frame is copied into it (the view alone, one memcpy) before the call.
//
// Memory: what a renderer holds lives in WebAssembly memory, which the
// collector does not see, so a program that drops renderers would grow
// without a collection to free them. Each renderer carries an ArrayBuffer as
// large as the memory it holds: the collector counts that, and the pages of
// an untouched buffer cost nothing. dispose() gives both back at once.
const STAGE = Symbol('celldelta.stage');

function adaptRenderer(Renderer, wasm, heapViews) {
  const proto = Renderer.prototype;
  const { render, renderDiff, dispose } = proto;
  const freed = new FinalizationRegistry((pointer) => wasm.free(pointer));

  const heap = () => heapViews().buffer;

  // The staging block of a renderer, at least `words` long; null when there
  // is no memory for it (the runtime's own copy is then tried).
  function stageFor(renderer, words) {
    let stage = renderer[STAGE];
    if (stage !== undefined && stage.words >= words) return stage;
    const pointer = wasm.malloc(words * 4);
    if (pointer === 0) return null;
    if (stage !== undefined) {
      freed.unregister(stage);
      wasm.free(stage.pointer);
    }
    stage = { pointer, words, view: null, weight: new ArrayBuffer(2 * words * 4) };
    freed.register(renderer, pointer, stage);
    Object.defineProperty(renderer, STAGE, { value: stage, writable: true, configurable: true });
    return stage;
  }

  function staged(renderer, cells) {
    if (cells.buffer === heap()) return cells;
    const stage = stageFor(renderer, cells.length);
    if (stage === null) return cells;
    let { view } = stage;
    if (view === null || view.buffer !== heap() || view.length !== cells.length) {
      view = stage.view = new Uint32Array(heap(), stage.pointer, cells.length);
    }
    view.set(cells);
    return view;
  }

  // A Uint32Array, or an object holding one with its grid size; anything
  // else goes to the module as it is, to be refused there.
  function argument(renderer, cells) {
    if (cells instanceof Uint32Array) return staged(renderer, cells);
    if (cells === null || typeof cells !== 'object' || ArrayBuffer.isView(cells)) return cells;
    const inner = cells.cells;
    if (!(inner instanceof Uint32Array)) return cells;
    const copy = { cells: staged(renderer, inner), width: cells.width, height: cells.height };
    // A buffer that names its layout is checked against the renderer's.
    if ('layout' in cells) copy.layout = cells.layout;
    return copy;
  }

  function release(renderer) {
    const stage = renderer[STAGE];
    if (stage === undefined) return;
    freed.unregister(stage);
    wasm.free(stage.pointer);
    renderer[STAGE] = undefined;
  }

  // Node refuses a method called on anything but an object its class made
  // (V8 checks the receiver) with "Illegal invocation"; the runtime would
  // look for a native record first. The renderers made are known here.
  const made = new WeakSet();
  const guarded = (name, method) => ({
    [name](...args) {
      if (!made.has(this)) throw new TypeError('Illegal invocation');
      return method.apply(this, args);
    },
  })[name];
  // The methods of every frame check by themselves, without a second call.
  const replacements = {
    render(cells) {
      if (!made.has(this)) throw new TypeError('Illegal invocation');
      return render.call(this, argument(this, cells));
    },
    renderDiff(cells) {
      if (!made.has(this)) throw new TypeError('Illegal invocation');
      return renderDiff.call(this, argument(this, cells));
    },
    dispose() {
      if (!made.has(this)) throw new TypeError('Illegal invocation');
      const result = dispose.call(this);
      release(this);
      return result;
    },
  };
  for (const name of Object.getOwnPropertyNames(proto)) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    if (name === 'constructor' || typeof descriptor.value !== 'function') continue;
    const value = replacements[name] ?? guarded(name, descriptor.value);
    // The same length as the module's own method.
    Object.defineProperty(value, 'length', { value: descriptor.value.length });
    Object.defineProperty(proto, name, { ...descriptor, value });
  }
  return constructOnly(Renderer, made);
}

// The runtime takes a call whose `this` is already a renderer for a
// construction (it has no new.target to ask), so a class called without new
// is refused here, with the words JavaScript uses for a class.
function constructOnly(Class, made) {
  const { name } = Class;
  const Constructor = {
    [name]: function () {
      if (new.target === undefined) {
        throw Object.assign(new TypeError(`Class constructor ${name} cannot be invoked without 'new'`), { code: 'InvalidArg' });
      }
      const object = Reflect.construct(Class, arguments, new.target);
      made.add(object);
      return object;
    },
  }[name];
  Object.defineProperty(Constructor, 'prototype', { value: Class.prototype, writable: false });
  Object.defineProperty(Class.prototype, 'constructor', {
    ...Object.getOwnPropertyDescriptor(Class.prototype, 'constructor'),
    value: Constructor,
  });
  return Constructor;
}

module.exports = { adaptRenderer };
