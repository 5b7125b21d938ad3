/*
 * Turns a query of the terminal's size into a JavaScript object with two number properties. The
 * callback of the exported function hands its work to currentSizeObject, which runs the query and
 * gives the answer to sizeObject. These helpers return a Result, so the first failure ends the
 * chain and travels up to runCallback.
 */
#include "terminal/terminal_size_binding.hpp"

#include <cstdint>

#include "binding/callback.hpp"
#include "binding/classes.hpp"
#include "binding/errors.hpp"
#include "binding/results.hpp"

namespace celldelta::binding {

namespace {

constexpr char kFunctionName[] = "terminalSize";

// Node-API takes `value` as it stands because method, getter and setter are all null; `name` may
// stay null since utf8name is given.
napi_property_descriptor dataProperty(const char* name, napi_value value) noexcept {
  return {.utf8name = name,
          .name = nullptr,
          .method = nullptr,
          .getter = nullptr,
          .setter = nullptr,
          .value = value,
          .attributes = kPropertyAttributes,
          .data = nullptr};
}

// Reads neither its arguments nor `this`, so whatever it is called with is
// ignored.
napi_value terminalSizeCallback(napi_env env, napi_callback_info) {
  return runCallback(env, [&] { return currentSizeObject(env); });
}

}  // namespace

Result<napi_value> sizeObject(napi_env env, TerminalSize size) {
  // Both numbers are made before the object, so a failed conversion leaves no object behind.
  auto cols = numberResult(env, size.cols, kU32Target);
  if (!cols) return passOn(cols);
  auto rows = numberResult(env, size.rows, kU32Target);
  if (!rows) return passOn(rows);
  napi_value object = nullptr;
  if (const napi_status status = napi_create_object(env, &object); status != napi_ok) {
    return std::unexpected(BindingError(status, "Failed to create object"));
  }
  // The array's order is the order in which the properties are defined, cols first.
  const napi_property_descriptor properties[] = {dataProperty("cols", *cols),
                                                 dataProperty("rows", *rows)};
  if (const napi_status status = napi_define_properties(env, object, 2, properties);
      status != napi_ok) {
    return std::unexpected(BindingError(status, "Failed to define properties"));
  }
  return object;
}

Result<napi_value> currentSizeObject(napi_env env) {
  auto size = queryTerminalSize();
  if (!size) {
    return std::unexpected(BindingError(BindingStatus::GenericFailure, size.error().displayText()));
  }
  return sizeObject(env, *size);
}

Result<napi_value> makeTerminalSizeFunction(napi_env env) {
  napi_value function = nullptr;
  // The length leaves out the terminating NUL: the array holds 13 bytes, 12 of them name.
  const napi_status status = napi_create_function(env, kFunctionName, sizeof kFunctionName - 1,
                                                  terminalSizeCallback, nullptr, &function);
  if (status != napi_ok) return std::unexpected(BindingError(status, kRegisterTerminalSizeFailed));
  return function;
}

}  // namespace celldelta::binding
