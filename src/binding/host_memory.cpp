/*
 * Keeps word buffers for JavaScript objects inside ArrayBuffers, tied to their owners through a
 * WeakMap private to each environment. prepareHostMemory must run first: it stores references to
 * the map, its methods and the ArrayBuffer constructor as the environment's instance data.
 * hostWordsFor then looks that record up, allocates a new buffer, reads the owner's old entry and
 * replaces or removes it. Exceptions raised along the way are dropped and show up as a failed
 * result, or, during preparation, as an environment without a record.
 */
#include "binding/host_memory.hpp"

#include <array>
#include <memory>

namespace celldelta::binding {

namespace {

// The WeakMap, its methods and the ArrayBuffer constructor, as they were
// when the module loaded.
struct HostMemory {
  napi_ref map = nullptr;
  napi_ref get = nullptr;
  napi_ref set = nullptr;
  napi_ref remove = nullptr;
  napi_ref arrayBuffer = nullptr;
};

// Serves both as the finalizer of the instance data and as the cleanup of a half-finished
// prepareHostMemory, hence the null checks: references after the failed step were never created.
[[maybe_unused]] void deleteHostMemory(napi_env env, void* data, void* /*hint*/) noexcept {
  const std::unique_ptr<HostMemory> memory(static_cast<HostMemory*>(data));
  for (napi_ref ref : {memory->map, memory->get, memory->set, memory->remove, memory->arrayBuffer}) {
    if (ref != nullptr) napi_delete_reference(env, ref);
  }
}

// The initial count of 1 makes the reference strong, so the value survives until deleteHostMemory
// drops it.
[[maybe_unused]] napi_status keep(napi_env env, napi_value value, napi_ref* ref) noexcept {
  return napi_create_reference(env, value, 1, ref);
}

[[maybe_unused]] napi_status property(napi_env env, napi_value object, const char* name, napi_value* out) noexcept {
  return napi_get_named_property(env, object, name, out);
}

napi_value value(napi_env env, napi_ref ref) noexcept {
  napi_value out = nullptr;
  return napi_get_reference_value(env, ref, &out) == napi_ok ? out : nullptr;
}

HostMemory* hostMemory(napi_env env) noexcept {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) != napi_ok) return nullptr;
  return static_cast<HostMemory*>(data);
}

// Calls one of the map's methods; nullptr when it failed (whatever it threw
// stays pending for the caller to deal with).
napi_value callMap(napi_env env, const HostMemory& memory, napi_ref method,
                   std::span<napi_value> args) noexcept {
  napi_value map = value(env, memory.map);
  napi_value function = value(env, method);
  napi_value result = nullptr;
  // The map is passed as the receiver because WeakMap methods throw when `this` is not a WeakMap.
  // A method that returns undefined or false still yields a non-null handle, so nullptr means
  // failure only.
  if (map == nullptr || function == nullptr ||
      napi_call_function(env, map, function, args.size(), args.data(), &result) != napi_ok) {
    return nullptr;
  }
  return result;
}

void dropPending(napi_env env) noexcept {
  if (exceptionPending(env)) takePendingException(env);
}

BindingError noStorage(std::size_t words) {
  return BindingError(BindingStatus::GenericFailure,
                      "Failed to allocate " + std::to_string(words * sizeof(std::uint32_t)) + " bytes");
}

// `new ArrayBuffer(bytes)` refuses what it cannot allocate with a RangeError,
// where the host's own call for it would end the process.
Result<napi_value> newArrayBuffer(napi_env env, const HostMemory& memory, std::size_t words,
                                  std::span<std::uint32_t>& storage) {
  napi_value constructor = value(env, memory.arrayBuffer);
  napi_value length = nullptr;
  napi_value buffer = nullptr;
  void* data = nullptr;
  std::size_t bytes = 0;
  // The length is multiplied as a double, so a huge word count reaches the constructor as a huge
  // number and does not wrap around. The size check then ensures the span never covers more than
  // the buffer holds: 1024 words need exactly 4096 bytes.
  if (constructor == nullptr ||
      napi_create_double(env, static_cast<double>(words) * sizeof(std::uint32_t), &length) != napi_ok ||
      napi_new_instance(env, constructor, 1, &length, &buffer) != napi_ok ||
      napi_get_arraybuffer_info(env, buffer, &data, &bytes) != napi_ok ||
      bytes != words * sizeof(std::uint32_t)) {
    dropPending(env);
    return std::unexpected(noStorage(words));
  }
  storage = {static_cast<std::uint32_t*>(data), words};
  return buffer;
}

}  // namespace

void prepareHostMemory(napi_env env) noexcept {
#if defined(__wasm__)
  // Under WebAssembly an ArrayBuffer's memory is not the module's memory.
  (void)env;
#else
  auto memory = std::make_unique<HostMemory>();
  napi_value global = nullptr;
  napi_value weakMap = nullptr;
  napi_value prototype = nullptr;
  napi_value map = nullptr;
  std::array<napi_value, 4> functions{};
  // The chain stops at the first failure, leaving the remaining references null.
  const bool taken =
      napi_get_global(env, &global) == napi_ok &&
      property(env, global, "WeakMap", &weakMap) == napi_ok &&
      property(env, weakMap, "prototype", &prototype) == napi_ok &&
      property(env, prototype, "get", &functions[0]) == napi_ok &&
      property(env, prototype, "set", &functions[1]) == napi_ok &&
      property(env, prototype, "delete", &functions[2]) == napi_ok &&
      property(env, global, "ArrayBuffer", &functions[3]) == napi_ok &&
      napi_new_instance(env, weakMap, 0, nullptr, &map) == napi_ok &&
      keep(env, map, &memory->map) == napi_ok && keep(env, functions[0], &memory->get) == napi_ok &&
      keep(env, functions[1], &memory->set) == napi_ok &&
      keep(env, functions[2], &memory->remove) == napi_ok &&
      keep(env, functions[3], &memory->arrayBuffer) == napi_ok;
  // From here the environment owns the record and frees it through deleteHostMemory, so the
  // unique_ptr must let go.
  if (taken && napi_set_instance_data(env, memory.get(), deleteHostMemory, nullptr) == napi_ok) {
    memory.release();
    return;
  }
  dropPending(env);
  deleteHostMemory(env, memory.release(), nullptr);
#endif
}

Result<std::optional<HostWords>> hostWordsFor(napi_env env, napi_value owner, std::size_t words) {
  const HostMemory* memory = hostMemory(env);
  // No record means preparation failed or was compiled out; the empty optional is not an error.
  if (memory == nullptr) return std::nullopt;
  HostWords result;
  napi_value buffer = nullptr;
  if (words != 0) {
    auto made = newArrayBuffer(env, *memory, words, result.words);
    if (!made) return passOn(made);
    buffer = *made;
  }
  std::array<napi_value, 2> args{owner, buffer};
  // The old entry has to be read before the set or delete below, which would lose it. An owner
  // without an entry gives undefined, and `previous` stays null.
  napi_value previous = callMap(env, *memory, memory->get, std::span(args).first(1));
  napi_valuetype type = napi_undefined;
  if (previous != nullptr && napi_typeof(env, previous, &type) == napi_ok && type == napi_object) {
    result.previous = previous;
  }
  // Deleting an absent entry returns the JavaScript value false, which is a valid handle and
  // counts as success.
  const bool kept = buffer != nullptr ? callMap(env, *memory, memory->set, args) != nullptr
                                      : callMap(env, *memory, memory->remove, std::span(args).first(1)) != nullptr;
  if (!kept) {
    dropPending(env);
    // The map did not take the new buffer, so its memory is released now; the previous one is not
    // touched.
    if (buffer != nullptr) freeHostBuffer(env, buffer);
    return std::unexpected(noStorage(words));
  }
  return result;
}

void freeHostBuffer(napi_env env, napi_value buffer) noexcept {
  // Only a host that cannot detach leaves it to the collector.
  napi_detach_arraybuffer(env, buffer);
}

}  // namespace celldelta::binding
