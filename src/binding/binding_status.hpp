#pragma once
// The status that travels with every error of the JavaScript boundary: the
// Node-API status, clamped so that statuses newer than this module map to one
// value, and the fixed name each value carries as the `code` of thrown errors.
#include <node_api.h>

#include <cstdint>
#include <string_view>

namespace celldelta::binding {

enum class BindingStatus : std::uint32_t {
  Ok = 0,
  InvalidArg = 1,
  ObjectExpected = 2,
  StringExpected = 3,
  NameExpected = 4,
  FunctionExpected = 5,
  NumberExpected = 6,
  BooleanExpected = 7,
  ArrayExpected = 8,
  GenericFailure = 9,
  PendingException = 10,
  Cancelled = 11,
  EscapeCalledTwice = 12,
  HandleScopeMismatch = 13,
  CallbackScopeMismatch = 14,
  QueueFull = 15,
  Closing = 16,
  BigintExpected = 17,
  DateExpected = 18,
  ArrayBufferExpected = 19,
  DetachableArraybufferExpected = 20,
  WouldDeadlock = 21,
  NoExternalBuffersAllowed = 22,
  Unknown = 1024,
};

// Statuses 0-22 keep their value; every later one becomes Unknown.
constexpr BindingStatus toBindingStatus(napi_status status) noexcept {
  const auto value = static_cast<std::uint32_t>(status);
  return value < 23 ? static_cast<BindingStatus>(value) : BindingStatus::Unknown;
}

std::string_view statusName(BindingStatus status) noexcept;

inline std::string_view statusName(napi_status status) noexcept {
  return statusName(toBindingStatus(status));
}

}  // namespace celldelta::binding
