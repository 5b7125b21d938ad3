#include "terminal/terminal_guard_binding.hpp"

#include <memory>

#include "binding/callback.hpp"
#include "binding/classes.hpp"
#include "binding/errors.hpp"
#include "binding/results.hpp"
#include "terminal/guard_options_binding.hpp"
#include "terminal/terminal_guard.hpp"
#include "terminal/terminal_size_binding.hpp"

namespace celldelta::binding {

namespace {

constexpr const char* kClassName = "TerminalGuard";
constexpr napi_type_tag kTerminalGuardTag{0x2c7e91d40b5a6f38, 0x94d3a0e61f7c2b85};

BindingError terminalError(const OsError& error) {
  return BindingError(BindingStatus::GenericFailure, error.displayText());
}

// The object was collected (or its environment torn down) without leave().
void finalizeGuard(napi_env /*env*/, void* data, void* /*hint*/) noexcept {
  const std::unique_ptr<GuardRecord> record(static_cast<GuardRecord*>(data));
  restoreTerminal(*record, activeGuards(), processTerminal());
}

Result<GuardRecord*> record(napi_env env, napi_value self) {
  return unwrap<GuardRecord>(env, self, kClassName, kTerminalGuardTag);
}

Result<napi_value> construct(napi_env env, napi_callback_info info) {
  auto call = fetchCall<1>(env, info);
  if (!call) return passOn(call);
  if (auto constructing = requireConstructCall(env, info, kClassName); !constructing) {
    return passOn(constructing);
  }
  auto modes = guardModesArgument(env, call->args[0]);
  if (!modes) return passOn(modes);
  // The record is attached before the terminal is touched: a wrap that fails
  // then has nothing to undo, and a guard that entered always has an object
  // whose leave() or finalizer gives the terminal back. Until it starts, the
  // record is inactive and its finalizer restores nothing.
  auto made = std::make_unique<GuardRecord>(GuardRecord{.active = false, .modes = {}});
  GuardRecord& guard = *made;
  auto wrapped = wrapRecord<GuardRecord, finalizeGuard>(env, call->self, std::move(made),
                                                        kTerminalGuardTag);
  if (!wrapped) return passOn(wrapped);
  // `this` is held by the call, so the record outlives it.
  auto started = startGuard(guard, *modes, activeGuards(), processTerminal());
  if (!started) return std::unexpected(terminalError(started.error()));
  return call->self;
}

// The guard's own state does not matter: this works after leave() too.
Result<napi_value> reportSize(napi_env env, napi_callback_info info) {
  auto call = fetchCall<0>(env, info);
  if (!call) return passOn(call);
  auto guard = record(env, call->self);
  if (!guard) return passOn(guard);
  return currentSizeObject(env);
}

Result<napi_value> leave(napi_env env, napi_callback_info info) {
  auto call = fetchCall<0>(env, info);
  if (!call) return passOn(call);
  auto guard = record(env, call->self);
  if (!guard) return passOn(guard);
  auto left = leaveGuard(**guard, activeGuards(), processTerminal());
  if (!left) return std::unexpected(terminalError(left.error()));
  return undefinedResult(env);
}

}  // namespace

napi_value terminalGuardConstructor(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return construct(env, info); });
}

napi_value terminalGuardGetSize(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return reportSize(env, info); });
}

napi_value terminalGuardLeave(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return leave(env, info); });
}

}  // namespace celldelta::binding
