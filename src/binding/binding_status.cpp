/*
 * Looks up a status's fixed name by its numeric value, with a fallback past the table's end.
 */
#include "binding/binding_status.hpp"

#include <array>

namespace celldelta::binding {

namespace {

// Entries stand in the order of the enum's values 0 to 22; a swap would misname statuses.
constexpr std::array<std::string_view, 23> kNames{
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

}  // namespace

std::string_view statusName(BindingStatus status) noexcept {
  const auto value = static_cast<std::uint32_t>(status);
  // Unknown is 1024, past the 23 entries, so it takes the fallback.
  return value < kNames.size() ? kNames[value] : "Unknown";
}

}  // namespace celldelta::binding
