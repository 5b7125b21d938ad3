/*
 * Converts in two stages: the host reads the number as 32 bits, then the narrower range is checked
 * here.
 */
#include "binding/number_conversion.hpp"

#include <limits>
#include <string>

#include "binding/messages.hpp"
#include "binding/value_type_name.hpp"

namespace celldelta::binding {

Result<std::uint16_t> toU16(napi_env env, napi_value value) {
  std::uint32_t number = 0;
  const napi_status read = napi_get_value_uint32(env, value, &number);
  if (read != napi_ok) {
    napi_valuetype type = napi_undefined;
    const napi_status typed = napi_typeof(env, value, &type);
    // When even the type cannot be read, the error carries this second status and an empty reason.
    if (typed != napi_ok) return std::unexpected(BindingError(typed, ""));
    std::string message("Failed to convert napi value ");
    message.append(valueTypeName(type)).append(" into ").append(kU16Target);
    return std::unexpected(BindingError(read, std::move(message)));
  }
  // 65535 passes and 65536 is refused; -1 is refused too, because ToUint32 turns it into
  // 4294967295.
  if (number > std::numeric_limits<std::uint16_t>::max()) {
    return std::unexpected(
        BindingError(BindingStatus::GenericFailure, "Failed to convert u32 to u16"));
  }
  return static_cast<std::uint16_t>(number);
}

}  // namespace celldelta::binding
