/*
 * Wraps the Node-API calls about pending exceptions so that callers get plain values, with no
 * status left to check.
 */
#include "binding/exception_state.hpp"

namespace celldelta::binding {

void stopProcess(std::string_view message) noexcept {
  constexpr std::string_view location = "celldelta";
  napi_fatal_error(location.data(), location.size(), message.data(), message.size());
}

bool exceptionPending(napi_env env) noexcept {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) != napi_ok) {
    stopProcess("Check exception status failed");
  }
  return pending;
}

napi_value takePendingException(napi_env env) noexcept {
  napi_value exception = nullptr;
  if (napi_get_and_clear_last_exception(env, &exception) != napi_ok) {
    stopProcess("Get and clear last exception failed");
  }
  return exception;
}

bool failedByThrowing(napi_env env, napi_status status) noexcept {
  if (status == napi_ok) return false;
  // A successful call has already returned false, so an exception left pending by earlier work is
  // not blamed on it.
  return status == napi_pending_exception || exceptionPending(env);
}

}  // namespace celldelta::binding
