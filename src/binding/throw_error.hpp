#pragma once
// Turning BindingErrors into JavaScript exceptions, and thrown JavaScript
// values into BindingErrors.
#include <node_api.h>

#include "binding/binding_error.hpp"

namespace celldelta::binding {

// Leaves exactly one exception pending: an exception that is already pending
// wins over the error, which is then only discarded.
void throwBindingError(napi_env env, BindingError error) noexcept;

// The value to throw for an error: a thrown Error object comes back as
// itself; anything else becomes a plain Error with `message` = reason,
// `code` = status name, and `cause` when the error has one.
napi_value toJsError(napi_env env, BindingError error) noexcept;

// GenericFailure with String(value) as reason, holding the value, and with a
// cause made the same way from the value's own `cause` when it is an object
// that has one.
BindingError errorFromThrownValue(napi_env env, napi_value value);

}  // namespace celldelta::binding
