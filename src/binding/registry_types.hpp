#pragma once
// The shape of the constant tables that say what the module exports. Each
// subsystem's binding header lists its class's properties with these; the
// tables themselves are in registry.cpp.
#include <node_api.h>

#include <cstdint>
#include <span>

#include "binding/binding_error.hpp"

namespace celldelta::binding {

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

// Makes the exported value for one environment.
using ExportMaker = Result<napi_value> (*)(napi_env env);

struct ExportEntry {
  const char* name;  // NUL-terminated, no other NUL
  ExportMaker make;
};

}  // namespace celldelta::binding
