#pragma once
// What the module defines on its exports, and the native records that its
// JavaScript objects own. The module's entry lists its exports and classes in
// constant tables of these entries; each class's binding lists its
// properties. Each class tags its objects with its own type tag, so that a
// method handed an object of another class of this module refuses it instead
// of treating that record as its own.
#include <node_api.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <set>

#include "binding/errors.hpp"

namespace celldelta::binding {

// ---- Registration tables --------------------------------------------------

// Every property is writable, enumerable and configurable.
inline constexpr napi_property_attributes kPropertyAttributes =
    static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);

struct PropertyEntry {
  const char* name;  // NUL-terminated, no other NUL
  napi_callback getter = nullptr;
  napi_callback setter = nullptr;
  napi_callback method = nullptr;  // also the constructor's callback
  napi_value value = nullptr;
  napi_property_attributes attributes = kPropertyAttributes;
  std::uint8_t isConstructor = 0;
};

constexpr PropertyEntry constructorEntry(napi_callback callback) noexcept {
  return {.name = "constructor", .method = callback, .isConstructor = 1};
}

constexpr PropertyEntry methodEntry(const char* name, napi_callback callback) noexcept {
  return {.name = name, .method = callback};
}

constexpr PropertyEntry getterEntry(const char* name, napi_callback callback) noexcept {
  return {.name = name, .getter = callback};
}

struct ClassEntry {
  const char* name;  // NUL-terminated, no other NUL
  std::span<const PropertyEntry> properties;
};

constexpr bool hasOneConstructor(const ClassEntry& entry) {
  return std::ranges::count_if(entry.properties, [](const PropertyEntry& property) {
           return property.isConstructor != 0;
         }) == 1;
}

// Makes the exported value for one environment.
using ExportMaker = Result<napi_value> (*)(napi_env env);

struct ExportEntry {
  const char* name;  // NUL-terminated, no other NUL
  ExportMaker make;
};

// Defines every export, then every class, on `exports`, each list in its
// order. A failed step is thrown (the first failure stays pending) and the
// rest still run; the same `exports` comes back in every case.
napi_value registerModule(napi_env env, napi_value exports, std::span<const ExportEntry> exportList,
                          std::span<const ClassEntry> classTable) noexcept;

// ---- Records owned by objects ---------------------------------------------

// A class's constructor called as a plain function (`Renderer()`,
// `Renderer.call(obj)`) would wrap whatever `this` it was given, even the
// global object, so it is refused as JavaScript refuses it for a class: a
// TypeError, before the arguments are looked at.
Result<void> requireConstructCall(napi_env env, napi_callback_info info,
                                  std::string_view className);

// Finalizer given to napi_wrap: the object was collected, so is its record.
template <class T>
void finalizeRecord(napi_env /*env*/, void* data, void* /*hint*/) noexcept {
  delete static_cast<T*>(data);
}

// Hands the record to `self` and tags it as an object of the class; only a
// record that is attached and tagged is ever unwrapped. Finalize runs when the
// object is collected and must free the record. On failure nothing stays
// attached (an object that already wraps a record, or that carries a tag of
// any class, is refused) and the record is freed here without Finalize.
template <class T, napi_finalize Finalize = finalizeRecord<T>>
Result<void> wrapRecord(napi_env env, napi_value self, std::unique_ptr<T> record,
                        const napi_type_tag& tag) {
  const napi_status wrapped = napi_wrap(env, self, record.get(), Finalize, nullptr, nullptr);
  if (wrapped != napi_ok) return std::unexpected(BindingError(wrapped, kWrapFailed));
  record.release();  // the object owns it now
  const napi_status tagged = napi_type_tag_object(env, self, &tag);
  if (tagged == napi_ok) return {};
  // Left in place, the untagged record would only wait for the finalizer.
  void* removed = nullptr;
  if (napi_remove_wrap(env, self, &removed) == napi_ok) delete static_cast<T*>(removed);
  return std::unexpected(BindingError(tagged, kWrapFailed));
}

// The collector sees only a small object for a record that may hold hundreds
// of megabytes natively, and left alone it would not hurry to collect it.
// One per record: what was last reported for it.
class ExternalMemory {
 public:
  // Reports the change since the last report. A failure only leaves the
  // collector less well informed, so it is not an error of the call.
  void report(napi_env env, std::size_t bytes) noexcept;
  // Everything reported is given back (the record is going away).
  void release(napi_env env) noexcept { report(env, 0); }

 private:
  std::int64_t reported_ = 0;
};

// The record behind `self`, when `self` is an object of this very class.
template <class T>
Result<T*> unwrap(napi_env env, napi_value self, std::string_view className,
                  const napi_type_tag& tag) {
  void* data = nullptr;
  const napi_status unwrapped = napi_unwrap(env, self, &data);
  if (unwrapped != napi_ok) {
    return std::unexpected(BindingError(unwrapped, unwrapFailed(className)));
  }
  bool ours = false;
  const napi_status checked = napi_check_object_type_tag(env, self, &tag, &ours);
  if (checked != napi_ok) return std::unexpected(BindingError(checked, unwrapFailed(className)));
  if (!ours) {
    return std::unexpected(BindingError(BindingStatus::InvalidArg, unwrapFailed(className)));
  }
  return static_cast<T*>(data);
}

// ---- Records a method checks by address ----------------------------------

// The records of class T alive on this thread (the thread of the environment
// whose objects own them), each attached to its object. A method that finds
// the pointer behind `this` among them refuses a foreign receiver as surely
// as the type tag does: a record of another class, or anything another module
// wrapped, is not there. The lookup costs less than asking the host for the
// object's tag, which counts on the hottest calls.
template <class T>
class LiveRecords {
 public:
  static void add(const T* record) { records().insert(record); }
  static void remove(const T* record) noexcept { records().erase(record); }
  static bool contains(const void* data) noexcept { return records().contains(data); }

 private:
  // A tree, not a hash table: a program holds a few renderers per thread,
  // and the tree's one-node allocations need nothing newer from the C++
  // runtime than the prebuilt binaries may ask for.
  static std::set<const void*>& records() {
    // Never destroyed: the host may still finalize objects while the thread
    // winds down.
    thread_local auto* const set = new std::set<const void*>();
    return *set;
  }
};

template <class T, napi_finalize Finalize>
void finalizeLiveRecord(napi_env env, void* data, void* hint) noexcept {
  LiveRecords<T>::remove(static_cast<const T*>(data));
  Finalize(env, data, hint);
}

// wrapRecord for a class whose methods unwrap with unwrapLive.
template <class T, napi_finalize Finalize = finalizeRecord<T>>
Result<void> wrapLiveRecord(napi_env env, napi_value self, std::unique_ptr<T> record,
                            const napi_type_tag& tag) {
  const T* live = record.get();
  LiveRecords<T>::add(live);
  auto wrapped = wrapRecord<T, finalizeLiveRecord<T, Finalize>>(env, self, std::move(record), tag);
  // Freed already, or left to the finalizer: either way no longer a receiver.
  if (!wrapped) LiveRecords<T>::remove(live);
  return wrapped;
}

// unwrap, with the check by address in place of the type tag: the same
// errors for the same receivers.
template <class T>
Result<T*> unwrapLive(napi_env env, napi_value self, std::string_view className) {
  void* data = nullptr;
  const napi_status unwrapped = napi_unwrap(env, self, &data);
  if (unwrapped != napi_ok) {
    return std::unexpected(BindingError(unwrapped, unwrapFailed(className)));
  }
  if (!LiveRecords<T>::contains(data)) {
    return std::unexpected(BindingError(BindingStatus::InvalidArg, unwrapFailed(className)));
  }
  return static_cast<T*>(data);
}

}  // namespace celldelta::binding
