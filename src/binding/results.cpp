#include "binding/results.hpp"

#include <algorithm>
#include <string>

#include "binding/errors.hpp"

namespace celldelta::binding {
namespace {

// UTF-16 code units of valid UTF-8 bytes (the encoder only produces valid
// UTF-8), as the host stores a string with characters beyond Latin-1.
std::u16string toUtf16(std::string_view bytes) {
  std::u16string units(bytes.size(), u'\0');
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    char32_t cp;
    if (b < 0x80) {
      cp = b;
      i += 1;
    } else if (b < 0xE0) {
      cp = (b & 0x1Fu) << 6 | (bytes[i + 1] & 0x3Fu);
      i += 2;
    } else if (b < 0xF0) {
      cp = (b & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu);
      i += 3;
    } else {
      cp = (b & 0x07u) << 18 | (bytes[i + 1] & 0x3Fu) << 12 | (bytes[i + 2] & 0x3Fu) << 6 |
           (bytes[i + 3] & 0x3Fu);
      i += 4;
    }
    if (cp < 0x10000) {
      units[n++] = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      units[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      units[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  units.resize(n);
  return units;
}

// The host decodes UTF-8 a byte at a time, which dominates the cost of a
// large update; ASCII goes in as Latin-1 (a plain copy) and anything else
// as UTF-16. The string made is the same as from the UTF-8 bytes.
napi_status makeString(napi_env env, std::string_view bytes, napi_value* out) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return napi_create_string_latin1(env, bytes.data(), bytes.size(), out);
  const std::u16string units = toUtf16(bytes);
  return napi_create_string_utf16(env, units.data(), units.size(), out);
}

}  // namespace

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
  return numberResult(env, value, kU16Target);
}

Result<napi_value> stringResult(napi_env env, std::string_view bytes) {
  napi_value out = nullptr;
  const napi_status status = makeString(env, bytes, &out);
  if (status != napi_ok) {
    return std::unexpected(BindingError(status, resultConversionFailed(kStringTarget)));
  }
  return out;
}

}  // namespace celldelta::binding
