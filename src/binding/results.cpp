#include "binding/results.hpp"

#include "binding/messages.hpp"

namespace celldelta::binding {

Result<napi_value> undefinedResult(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_undefined(env, &out);
  if (status != napi_ok) return std::unexpected(BindingError(status, kUndefinedFailed));
  return out;
}

Result<napi_value> u16Result(napi_env env, std::uint16_t value) {
  napi_value out = nullptr;
  const napi_status status = napi_create_uint32(env, value, &out);
  if (status != napi_ok) {
    return std::unexpected(BindingError(status, resultConversionFailed(kU16Target)));
  }
  return out;
}

Result<napi_value> stringResult(napi_env env, std::string_view bytes) {
  napi_value out = nullptr;
  const napi_status status = napi_create_string_utf8(env, bytes.data(), bytes.size(), &out);
  if (status != napi_ok) {
    return std::unexpected(BindingError(status, resultConversionFailed(kStringTarget)));
  }
  return out;
}

}  // namespace celldelta::binding
