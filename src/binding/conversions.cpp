#include "binding/conversions.hpp"

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "binding/value_sketch.hpp"

namespace celldelta::binding {

// ---- Type names -----------------------------------------------------------

namespace {

constexpr std::array<std::string_view, 9> kValueTypeNames{
    "Undefined", "Null", "Boolean", "Number", "String", "Symbol", "Object", "Function", "External",
};

}  // namespace

std::string_view valueTypeName(napi_valuetype type) noexcept {
  const auto index = static_cast<std::uint32_t>(type);
  return index < kValueTypeNames.size() ? kValueTypeNames[index] : "Unknown";
}

// ---- Numbers --------------------------------------------------------------

Result<std::uint16_t> toU16(napi_env env, napi_value value) {
  // The type is asked first: some Node-API hosts convert a string, boolean or
  // object into a number here, and a size is never taken from anything but a
  // number.
  napi_valuetype type = napi_undefined;
  const napi_status typed = napi_typeof(env, value, &type);
  if (typed != napi_ok) return std::unexpected(BindingError(typed, ""));
  std::uint32_t number = 0;
  const napi_status read =
      type == napi_number ? napi_get_value_uint32(env, value, &number) : napi_number_expected;
  if (read != napi_ok) {
    std::string message("Failed to convert napi value ");
    message.append(valueTypeName(type)).append(" into ").append(kU16Argument);
    return std::unexpected(BindingError(read, std::move(message)));
  }
  if (number > std::numeric_limits<std::uint16_t>::max()) {
    return std::unexpected(
        BindingError(BindingStatus::GenericFailure, "Failed to convert u32 to u16"));
  }
  return static_cast<std::uint16_t>(number);
}

// ---- Text -----------------------------------------------------------------

namespace {

// A cause that is the thrown value itself, whatever it is.
BindingError thrownCause(napi_env env, napi_value thrown) {
  auto ref = ThrownValueRef::create(env, thrown);
  if (!ref) return BindingError(ref.error(), "Create Error reference failed");
  return BindingError(std::string(), nullptr, std::move(*ref));
}

// What a value that is no string is shown as. The description is only a
// courtesy to the reader of the message: when JavaScript throws while it is
// made (a getter, a proxy), the value is shown by its type alone and what
// was thrown becomes the error's cause, so that the error stays the one of
// a value that is not a string.
std::unexpected<BindingError> refused(napi_env env, napi_value value, napi_status status,
                                      std::string_view opening, unsigned depth) {
  auto description = detail::describeValue(env, value, depth);
  std::optional<BindingError> cause;
  if (!description) {
    if (!exceptionPending(env)) return passOn(description);
    cause.emplace(thrownCause(env, takePendingException(env)));
    napi_valuetype type = napi_undefined;
    (void)napi_typeof(env, value, &type);
    description = std::string(valueTypeName(type));
  }
  std::string message(opening);
  message.append(boundedText(std::move(*description), kSketchLimit))
      .append("` into ")
      .append(kStringTarget);
  BindingError error(status, std::move(message));
  if (cause) error.setCause(std::move(*cause));
  return std::unexpected(std::move(error));
}

}  // namespace

Result<std::string> toText(napi_env env, napi_value value) { return detail::toText(env, value, 0); }

Result<std::string> detail::toText(napi_env env, napi_value value, unsigned depth) {
  std::size_t length = 0;
  const napi_status measured = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (measured != napi_ok) {
    return refused(env, value, measured, "Failed to convert JavaScript value `", depth);
  }
  std::string bytes(length + 1, '\0');
  std::size_t copied = 0;
  const napi_status read =
      napi_get_value_string_utf8(env, value, bytes.data(), bytes.size(), &copied);
  if (read != napi_ok) return refused(env, value, read, "Failed to convert napi `", depth);
  bytes.resize(copied);
  return bytes;
}

// ---- Describing a refused value ------------------------------------------

namespace {

// A function's name may be a function whose name is a function, possibly in a
// cycle; past this nesting a function is shown by its type name alone.
constexpr unsigned kMaxNesting = 4;

std::unexpected<BindingError> failed(napi_status status, std::string_view message) {
  return std::unexpected(BindingError(status, message));
}

// "Boolean true ", "Number 42 ".
Result<std::string> describePrimitive(napi_env env, napi_value value, std::string_view typeName,
                                      unsigned depth) {
  napi_value text = nullptr;
  const napi_status coerced = napi_coerce_to_string(env, value, &text);
  if (coerced != napi_ok) return failed(coerced, "");
  auto bytes = detail::toText(env, text, depth + 1);
  if (!bytes) return passOn(bytes);
  return std::string(typeName).append(" ").append(*bytes).append(" ");
}

// "Object " and a bounded sketch of what the object holds.
Result<std::string> describeObject(napi_env env, napi_value value) {
  auto sketch = sketchObject(env, value);
  if (!sketch) return passOn(sketch);
  return std::string("Object ").append(*sketch);
}

// "function foo(..) ", or "function anonymous(..) " for an empty name.
Result<std::string> describeFunction(napi_env env, napi_value value, unsigned depth) {
  if (depth >= kMaxNesting) return std::string(valueTypeName(napi_function));
  napi_value nameValue = nullptr;
  const napi_status status = napi_get_named_property(env, value, "name", &nameValue);
  if (status != napi_ok) return failed(status, "Get function name failed");
  auto name = detail::toText(env, nameValue, depth + 1);
  if (!name) return passOn(name);
  if (name->empty()) name->assign("anonymous");
  return std::string("function ").append(*name).append("(..) ");
}

}  // namespace

Result<std::string> describeValue(napi_env env, napi_value value) {
  return detail::describeValue(env, value, 0);
}

Result<std::string> detail::describeValue(napi_env env, napi_value value, unsigned depth) {
  napi_valuetype type = napi_undefined;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) return failed(status, "");
  switch (type) {
    case napi_boolean:
    case napi_number:
      return describePrimitive(env, value, valueTypeName(type), depth);
    case napi_object:
      return describeObject(env, value);
    case napi_function:
      return describeFunction(env, value, depth);
    default:
      return std::string(valueTypeName(type));
  }
}

// ---- Cell arrays ----------------------------------------------------------

namespace {

// Names of the typed array types up to float64; the 64-bit integer arrays and
// any later type are "Unknown".
constexpr std::array<std::string_view, 9> kTypedArrayNames{
    "Int8", "Uint8", "Uint8Clamped", "Int16", "Uint16", "Int32", "Uint32", "Float32", "Float64",
};

std::string_view typedArrayName(napi_typedarray_type type) noexcept {
  const auto index = static_cast<std::size_t>(type);
  return index < kTypedArrayNames.size() ? kTypedArrayNames[index] : "Unknown";
}

// A value that is no typed array is refused as it always was: first by
// whether a reference could be made to it, which Node-API refuses for the
// primitives that are not symbols, and otherwise as no typed array. The type
// is asked rather than the host: the module declares a Node-API version
// under which the host makes references to anything. An object that is no
// typed array is an invalid argument whatever the host answered (Node says
// so; the runtime for WebAssembly says GenericFailure for a DataView).
BindingError notATypedArray(napi_env env, napi_value value, napi_status infoStatus) {
  napi_valuetype type = napi_undefined;
  constexpr std::string_view kNoReference = "Failed to create reference from TypedArray";
  const napi_status typed = napi_typeof(env, value, &type);
  if (typed != napi_ok) return BindingError(typed, kNoReference);
  const bool referable = type == napi_object || type == napi_function || type == napi_symbol ||
                         type == napi_external;
  if (!referable) return BindingError(BindingStatus::InvalidArg, kNoReference);
  bool typedArray = true;
  if (napi_is_typedarray(env, value, &typedArray) == napi_ok && !typedArray) infoStatus = napi_invalid_arg;
  return BindingError(infoStatus, "Get TypedArray info failed");
}

}  // namespace

Result<std::span<const std::uint32_t>> toCellArray(napi_env env, napi_value value) {
  napi_typedarray_type type = napi_int8_array;
  std::size_t length = 0;
  void* data = nullptr;
  // Neither the buffer nor the byte offset: the data pointer already points
  // at the view's first element.
  const napi_status status = napi_get_typedarray_info(env, value, &type, &length, &data, nullptr, nullptr);
  if (status != napi_ok) return std::unexpected(notATypedArray(env, value, status));
  if (type != napi_uint32_array) {
    std::string message("Expected Uint32Array, got ");
    message.append(typedArrayName(type)).append("Array");
    return std::unexpected(BindingError(BindingStatus::InvalidArg, std::move(message)));
  }
  if (data == nullptr) return std::span<const std::uint32_t>{};
  return std::span<const std::uint32_t>(static_cast<const std::uint32_t*>(data), length);
}

}  // namespace celldelta::binding
