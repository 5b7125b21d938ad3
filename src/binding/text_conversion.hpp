#pragma once
// A JavaScript string argument as its UTF-8 bytes. Nothing is coerced: any
// other value is refused with a message that describes it.
#include <node_api.h>

#include <string>

#include "binding/binding_error.hpp"

namespace celldelta::binding {

Result<std::string> toText(napi_env env, napi_value value);

namespace detail {
// depth counts how many descriptions the conversion is nested in (a
// function's name is read with this conversion, and may itself be a function).
Result<std::string> toText(napi_env env, napi_value value, unsigned depth);
}  // namespace detail

}  // namespace celldelta::binding
