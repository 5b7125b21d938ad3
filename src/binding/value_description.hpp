#pragma once
// How a refused value is shown inside a conversion message: "Number 42 ",
// "Object {"a":1}", "function foo(..) ", or the type name alone.
#include <node_api.h>

#include <string>

#include "binding/binding_error.hpp"

namespace celldelta::binding {

// Describing runs JavaScript (JSON.stringify, a `name` getter); a failure
// there is the outcome in place of the description.
Result<std::string> describeValue(napi_env env, napi_value value);

namespace detail {
Result<std::string> describeValue(napi_env env, napi_value value, unsigned depth);
}  // namespace detail

}  // namespace celldelta::binding
