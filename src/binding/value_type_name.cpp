/*
 * Maps a napi_valuetype to its display name by using it as a table index.
 */
#include "binding/value_type_name.hpp"

#include <array>
#include <cstdint>

namespace celldelta::binding {

namespace {

// Must keep the order of napi_valuetype, where napi_undefined is 0.
constexpr std::array<std::string_view, 9> kNames{
    "Undefined", "Null", "Boolean", "Number", "String", "Symbol", "Object", "Function", "External",
};

}  // namespace

std::string_view valueTypeName(napi_valuetype type) noexcept {
  const auto index = static_cast<std::uint32_t>(type);
  return index < kNames.size() ? kNames[index] : "Unknown";
}

}  // namespace celldelta::binding
