#pragma once
// The JavaScript values that callbacks hand back.
#include <node_api.h>

#include <cstdint>
#include <string_view>

#include "binding/errors.hpp"

namespace celldelta::binding {

// For members that return nothing.
Result<napi_value> undefinedResult(napi_env env);

// A number made from a native unsigned value of the named type (for the
// message should the host fail).
Result<napi_value> numberResult(napi_env env, std::uint32_t value, std::string_view nativeType);

Result<napi_value> u16Result(napi_env env, std::uint16_t value);

// Strings from text the caller already has in a form the host copies as it
// is, without decoding: Latin-1 bytes (so also ASCII), or UTF-16 code units.
Result<napi_value> latin1StringResult(napi_env env, std::string_view bytes);
Result<napi_value> utf16StringResult(napi_env env, std::u16string_view units);

}  // namespace celldelta::binding
