/*
 * Wraps the host's value-making calls so that a failed one becomes a BindingError with the host's
 * status and a shared wording. u16Result goes through numberResult, and both string makers end in
 * stringMade.
 */
#include "binding/results.hpp"

#include "binding/errors.hpp"

namespace celldelta::binding {

Result<napi_value> undefinedResult(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_undefined(env, &out);
  if (status != napi_ok) return std::unexpected(BindingError(status, kUndefinedFailed));
  return out;
}

Result<napi_value> numberResult(napi_env env, std::uint32_t value, std::string_view nativeType) {
  napi_value out = nullptr;
  const napi_status status = napi_create_uint32(env, value, &out);
  if (status != napi_ok) {
    return std::unexpected(BindingError(status, resultConversionFailed(nativeType)));
  }
  return out;
}

Result<napi_value> u16Result(napi_env env, std::uint16_t value) {
  // Widening to 32 bits loses nothing, and the type name passed along keeps a failure message
  // about the 16-bit type.
  return numberResult(env, value, kU16Target);
}

namespace {

Result<napi_value> stringMade(napi_status status, napi_value out) {
  if (status != napi_ok) {
    return std::unexpected(BindingError(status, resultConversionFailed(kStringTarget)));
  }
  return out;
}

}  // namespace

Result<napi_value> latin1StringResult(napi_env env, std::string_view bytes) {
  napi_value out = nullptr;
  // The explicit size means the bytes need no terminating NUL, and a NUL inside them does not end
  // the string.
  const napi_status status = napi_create_string_latin1(env, bytes.data(), bytes.size(), &out);
  return stringMade(status, out);
}

Result<napi_value> utf16StringResult(napi_env env, std::u16string_view units) {
  napi_value out = nullptr;
  const napi_status status = napi_create_string_utf16(env, units.data(), units.size(), &out);
  return stringMade(status, out);
}

}  // namespace celldelta::binding
