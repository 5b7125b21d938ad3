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

// A string of exactly these UTF-8 bytes.
Result<napi_value> stringResult(napi_env env, std::string_view bytes);

}  // namespace celldelta::binding
