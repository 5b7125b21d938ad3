#pragma once
// Numeric arguments: read as ToUint32 of a number (never coerced from another
// type) and refused above the native type's range, never clamped.
#include <node_api.h>

#include <cstdint>

#include "binding/binding_error.hpp"

namespace celldelta::binding {

Result<std::uint16_t> toU16(napi_env env, napi_value value);

}  // namespace celldelta::binding
