#pragma once
// The TerminalGuard constructor's argument as the modes the guard enters:
// nothing, undefined, null or a boolean as the constructor has always taken
// them, or an options object with defaults of its own. Every refusal comes
// before the terminal is touched.
#include <node_api.h>

#include "binding/errors.hpp"
#include "terminal/guard_modes.hpp"

namespace celldelta::binding {

Result<GuardModes> guardModesArgument(napi_env env, napi_value value);

}  // namespace celldelta::binding
