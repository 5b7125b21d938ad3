#pragma once
// Builds the module's exports from the constant registration tables.
#include <node_api.h>

namespace celldelta::binding {

// Defines every export, then every class, on `exports`. A failed step is
// thrown (the first failure stays pending) and the rest still run; the same
// `exports` comes back in every case.
napi_value registerModule(napi_env env, napi_value exports) noexcept;

}  // namespace celldelta::binding
