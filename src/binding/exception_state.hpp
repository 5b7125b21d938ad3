#pragma once
// Queries of the JavaScript exception that may be pending in an environment.
// The host cannot be trusted to answer after these fail, so their failure
// stops the process.
#include <node_api.h>

#include <string_view>

namespace celldelta::binding {

[[noreturn]] void stopProcess(std::string_view message) noexcept;

bool exceptionPending(napi_env env) noexcept;

// Takes the pending exception out of the environment.
napi_value takePendingException(napi_env env) noexcept;

// True when a call failed because JavaScript threw inside it. The host may
// report that as PendingException or as GenericFailure with the exception
// left pending, so a failure is looked at together with the pending state.
bool failedByThrowing(napi_env env, napi_status status) noexcept;

}  // namespace celldelta::binding
