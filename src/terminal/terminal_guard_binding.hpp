#pragma once
// The JavaScript class TerminalGuard: one native guard record per object.
#include <node_api.h>

#include "binding/classes.hpp"

namespace celldelta::binding {

napi_value terminalGuardConstructor(napi_env env, napi_callback_info info);
napi_value terminalGuardGetSize(napi_env env, napi_callback_info info);
napi_value terminalGuardLeave(napi_env env, napi_callback_info info);

// In the order the class defines them.
inline constexpr PropertyEntry kTerminalGuardProperties[] = {
    constructorEntry(terminalGuardConstructor),
    methodEntry("getSize", terminalGuardGetSize),
    methodEntry("leave", terminalGuardLeave),
};

}  // namespace celldelta::binding
