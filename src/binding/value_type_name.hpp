#pragma once
// How messages name the type of a JavaScript value (as napi_typeof reports it).
#include <node_api.h>

#include <string_view>

namespace celldelta::binding {

// "Undefined" ... "External"; "Unknown" for a bigint and any later type.
std::string_view valueTypeName(napi_valuetype type) noexcept;

}  // namespace celldelta::binding
