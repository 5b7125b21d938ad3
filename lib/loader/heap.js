'use strict';
// Views of WebAssembly memory, made again only when it grows. Asking the
// memory for its buffer costs more than a small call into the module, and
// a view made on every call costs an allocation; a grown memory detaches its
// old buffer, whose length then reads 0.
const { Buffer } = require('node:buffer');

function createHeap(memory) {
  const heap = { buffer: null, bytes: null, view: null };
  const refresh = () => {
    heap.buffer = memory.buffer;
    heap.bytes = Buffer.from(heap.buffer);
    heap.view = new DataView(heap.buffer);
  };
  refresh();
  return () => {
    if (heap.buffer.byteLength === 0) refresh();
    return heap;
  };
}

module.exports = { createHeap };
