/*
 * Reads a Uint32Array argument in place for one call. take() makes a reference to the value before
 * it looks at its type, and release() or the destructor gives that reference back through
 * releaseReference(), which acts at most once per object. Only release() reports a failure, so it
 * has to be called before the object goes out of scope if the failure matters.
 */
#include "binding/cell_array.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace celldelta::binding {

namespace {

// Names of the typed array types up to float64; the 64-bit integer arrays and
// any later type are "Unknown".
constexpr std::array<std::string_view, 9> kTypedArrayNames{
    "Int8", "Uint8", "Uint8Clamped", "Int16", "Uint16", "Int32", "Uint32", "Float32", "Float64",
};

std::string_view typedArrayName(napi_typedarray_type type) noexcept {
  // napi_uint32_array is 6 and gives "Uint32"; a BigInt64Array is 9, one past the table, and is
  // reported as "UnknownArray".
  const auto index = static_cast<std::size_t>(type);
  return index < kTypedArrayNames.size() ? kTypedArrayNames[index] : "Unknown";
}

}  // namespace

// The source keeps its span but loses its reference, so its destructor releases nothing and its
// cells must no longer be read.
CellArrayArgument::CellArrayArgument(CellArrayArgument&& other) noexcept
    : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)), cells_(other.cells_) {}

Result<CellArrayArgument> CellArrayArgument::take(napi_env env, napi_value value) {
  napi_ref ref = nullptr;
  napi_status status = napi_create_reference(env, value, 1, &ref);
  if (status != napi_ok) {
    return std::unexpected(BindingError(status, "Failed to create reference from TypedArray"));
  }
  // From here on the destructor gives the reference back on every early return.
  CellArrayArgument argument(env, ref);
  napi_typedarray_type type = napi_int8_array;
  std::size_t length = 0;
  void* data = nullptr;
  napi_value buffer = nullptr;
  std::size_t byteOffset = 0;
  status = napi_get_typedarray_info(env, value, &type, &length, &data, &buffer, &byteOffset);
  if (status != napi_ok) return std::unexpected(BindingError(status, "Get TypedArray info failed"));
  if (type != napi_uint32_array) {
    std::string message("Expected Uint32Array, got ");
    message.append(typedArrayName(type)).append("Array");
    return std::unexpected(BindingError(BindingStatus::InvalidArg, std::move(message)));
  }
  // The data pointer already points at the view's first element.
  if (data != nullptr) argument.cells_ = {static_cast<const std::uint32_t*>(data), length};
  return argument;
}

Result<void> CellArrayArgument::release() {
  const ReleaseFailure failure = releaseReference();
  if (failure.status == napi_ok) return {};
  return std::unexpected(BindingError(failure.status, failure.message));
}

CellArrayArgument::ReleaseFailure CellArrayArgument::releaseReference() noexcept {
  if (ref_ == nullptr) return {napi_ok, nullptr};
  // Cleared before the host is called, so a failed unref or delete is not tried again by the
  // destructor.
  const napi_ref ref = std::exchange(ref_, nullptr);
  cells_ = {};
  std::uint32_t remaining = 1;
  napi_status status = napi_reference_unref(env_, ref, &remaining);
  if (status != napi_ok) return {status, "Failed to unref ArrayBuffer reference in drop"};
  if (remaining != 0) return {napi_ok, nullptr};
  status = napi_delete_reference(env_, ref);
  if (status != napi_ok) return {status, "Failed to delete ArrayBuffer reference in drop"};
  return {napi_ok, nullptr};
}

}  // namespace celldelta::binding
