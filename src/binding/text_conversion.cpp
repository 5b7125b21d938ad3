/*
 * Reads a string in two host calls, one for its length and one for its bytes. A failure of either
 * goes to refused, which hands depth on to the description code.
 */
#include "binding/text_conversion.hpp"

#include <string_view>

#include "binding/messages.hpp"
#include "binding/value_description.hpp"

namespace celldelta::binding {

namespace {

std::unexpected<BindingError> refused(napi_env env, napi_value value, napi_status status,
                                      std::string_view opening, unsigned depth) {
  auto description = detail::describeValue(env, value, depth);
  // If describing the value fails, that error replaces the one being reported.
  if (!description) return passOn(description);
  std::string message(opening);
  message.append(*description).append("` into ").append(kStringTarget);
  return std::unexpected(BindingError(status, std::move(message)));
}

}  // namespace

Result<std::string> toText(napi_env env, napi_value value) { return detail::toText(env, value, 0); }

Result<std::string> detail::toText(napi_env env, napi_value value, unsigned depth) {
  std::size_t length = 0;
  const napi_status measured = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (measured != napi_ok) {
    return refused(env, value, measured, "Failed to convert JavaScript value `", depth);
  }
  // The measured length leaves out the NUL that the host writes: "abc" measures 3, needs 4 bytes,
  // and is cut back to 3 by the resize.
  std::string bytes(length + 1, '\0');
  std::size_t copied = 0;
  const napi_status read =
      napi_get_value_string_utf8(env, value, bytes.data(), bytes.size(), &copied);
  if (read != napi_ok) return refused(env, value, read, "Failed to convert napi `", depth);
  bytes.resize(copied);
  return bytes;
}

}  // namespace celldelta::binding
