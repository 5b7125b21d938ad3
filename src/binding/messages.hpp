#pragma once
// Messages shared by every callback of the JavaScript boundary, and the one
// wording of each phrase that names a native target type. Messages used by a
// single file live in that file.
#include <string>
#include <string_view>

namespace celldelta::binding {

// Closing phrases naming the native type a JavaScript value was meant to become
// (or, in result messages, the native type a JavaScript value was made from).
inline constexpr std::string_view kU16Target = "native type `std::uint16_t`";
inline constexpr std::string_view kU32Target = "native type `std::uint32_t`";
inline constexpr std::string_view kStringTarget = "native type `std::string`";
inline constexpr std::string_view kBoolTarget = "native type `bool`";
inline constexpr std::string_view kOptionalBoolTarget = "native type `std::optional<bool>`";

inline constexpr std::string_view kCallInfoFailed = "Failed to initialize napi function call.";
inline constexpr std::string_view kUndefinedFailed = "Failed to create napi undefined value";
inline constexpr std::string_view kWrapFailed = "Failed to initialize class `constructor`";
inline constexpr std::string_view kRegisterTerminalSizeFailed =
    "Failed to register function `terminal_size`";

// "Failed to convert <target> into napi value": a native result could not
// become a JavaScript value.
inline std::string resultConversionFailed(std::string_view target) {
  return std::string("Failed to convert ").append(target).append(" into napi value");
}

inline std::string unwrapFailed(std::string_view className) {
  return std::string("Failed to unwrap exclusive reference of `")
      .append(className)
      .append("` type from napi value");
}

}  // namespace celldelta::binding
