#pragma once
// Large buffers that an object owns, in memory the host's collector owns.
//
// A native record is freed by its finalizer, and Node.js runs finalizers
// after a collection, on a later turn of the event loop: a loop that makes
// and drops objects without yielding would hold every record's buffers until
// it ends. Memory inside an ArrayBuffer that only the object keeps alive
// goes with the object in the collection itself, and the collector counts it
// when it decides to collect. The object keeps its buffer through an entry in
// a WeakMap of the module's own, which nothing else can see or reach.
#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "binding/errors.hpp"

namespace celldelta::binding {

// Takes what the buffers need from a fresh environment (before any script of
// the application could replace it). Without it, or where it fails, objects
// keep their buffers on the C++ heap as before.
void prepareHostMemory(napi_env env) noexcept;

struct HostWords {
  // The new storage, valid for as long as `owner` keeps it.
  std::span<std::uint32_t> words;
  // What `owner` kept before, or nullptr: give it to freeHostBuffer once
  // nothing uses its words any more.
  napi_value previous = nullptr;
};

// Storage of `words` words that `owner` keeps from now on in place of what it
// kept before (no words: it keeps nothing). Nothing when this environment
// keeps no buffers for objects (the caller uses the C++ heap); an error when
// the host cannot allocate that much, and then `owner` keeps what it had.
Result<std::optional<HostWords>> hostWordsFor(napi_env env, napi_value owner, std::size_t words);

// Gives the buffer's memory back at once rather than at the next collection.
void freeHostBuffer(napi_env env, napi_value buffer) noexcept;

}  // namespace celldelta::binding
