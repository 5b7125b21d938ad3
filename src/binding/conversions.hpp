#pragma once
// Arguments from JavaScript as native values. Nothing is coerced: a value of
// another type is refused with a message that describes it, and a number
// outside the native type's range is refused, never clamped.
#include <node_api.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "binding/errors.hpp"

namespace celldelta::binding {

// Read as ToUint32 of a number.
Result<std::uint16_t> toU16(napi_env env, napi_value value);

// A JavaScript string as its UTF-8 bytes.
Result<std::string> toText(napi_env env, napi_value value);

// A cell array argument: the elements of a Uint32Array (none for a view
// without data), read in place for the duration of one call. The array is an
// argument of the call or was read from one, so a handle of the call keeps
// it alive, and no JavaScript runs while the elements are read: the view
// needs no reference of its own. Refuses anything that is not a Uint32Array, naming what it got.
Result<std::span<const std::uint32_t>> toCellArray(napi_env env, napi_value value);

// How messages name the type of a JavaScript value (as napi_typeof reports
// it): "Undefined" ... "External"; "Unknown" for a bigint and any later type.
std::string_view valueTypeName(napi_valuetype type) noexcept;

// How a refused value is shown inside a conversion message: "Number 42 ",
// "Object {"a":1}" (a bounded sketch, see value_sketch.hpp), "function
// foo(..) ", or the type name alone. Describing may run JavaScript (getters,
// proxy traps, a `name` getter); what that throws is left pending, and the
// conversion makes it the cause of its error.
Result<std::string> describeValue(napi_env env, napi_value value);

namespace detail {
// depth counts how many descriptions the conversion is nested in (a
// function's name is read with this conversion, and may itself be a function).
Result<std::string> toText(napi_env env, napi_value value, unsigned depth);
Result<std::string> describeValue(napi_env env, napi_value value, unsigned depth);
}  // namespace detail

}  // namespace celldelta::binding
