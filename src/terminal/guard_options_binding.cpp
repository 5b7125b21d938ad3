/*
 * Turns the JavaScript argument that describes a guard into a GuardModes value. guardModesArgument
 * picks the path by the value's type: nothing or a boolean takes the short form, an object that is
 * no array goes to modesFromOptions, and the rest is refused. For an object, unknown names are
 * refused before the first option is read, then each option's reader returns a value or an error.
 * Errors travel up as Result values through passOn, and the modes are handed out only when every
 * step has succeeded.
 */
#include "terminal/guard_options_binding.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "binding/conversions.hpp"

namespace celldelta::binding {

namespace {

// The names refuseUnknownOptions accepts. An option that modesFromOptions learns to read must be
// listed here too, or passing it is refused as unknown.
constexpr std::array<std::string_view, 5> kOptionNames = {
    "mouse", "altScreen", "bracketedPaste", "focusEvents", "kittyKeyboard"};
constexpr std::uint32_t kMaxKeyboardFlags = 255;
// Longer strings are cut in messages, so that a message stays a line.
constexpr std::size_t kShownStringLength = 20;

std::string valueConversionFailed(std::string_view target) {
  return std::string("Failed to convert napi value into ").append(target);
}

// target only completes the error message; it has no part in the type test.
Result<napi_valuetype> typeOf(napi_env env, napi_value value, std::string_view target) {
  napi_valuetype type = napi_undefined;
  if (const napi_status status = napi_typeof(env, value, &type); status != napi_ok) {
    return std::unexpected(BindingError(status, valueConversionFailed(target)));
  }
  return type;
}

// The string in double quotes, cut after kShownStringLength characters
// (never inside one).
std::string quotedShort(std::string_view text) {
  std::size_t cut = 0;
  for (std::size_t characters = 0; cut < text.size() && characters < kShownStringLength;
       ++characters) {
    // Takes the lead byte, then the continuation bytes (10xxxxxx) after it, so a two-byte
    // character such as C3 A9 moves cut by 2 but counts once. A text of 25 letters shows 20 of
    // them and three dots before the closing quote.
    ++cut;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  }
  const bool longer = cut < text.size();
  return std::string("\"").append(text.substr(0, cut)).append(longer ? "...\"" : "\"");
}

// A refused option value as a message shows it: 42, true, null, "text",
// or the kind of anything else.
Result<std::string> shown(napi_env env, napi_value value) {
  auto type = typeOf(env, value, "a description");
  if (!type) return passOn(type);
  switch (*type) {
    case napi_undefined: return std::string("undefined");
    case napi_null: return std::string("null");
    case napi_number:
    case napi_boolean: {
      // Only numbers and booleans are coerced. Coercing an object could run its own toString, and
      // coercing a symbol throws, so those are named by kind instead.
      napi_value text = nullptr;
      if (const napi_status status = napi_coerce_to_string(env, value, &text); status != napi_ok) {
        return std::unexpected(BindingError(status, "Failed to describe an option value"));
      }
      return toText(env, text);
    }
    case napi_string: {
      auto text = toText(env, value);
      if (!text) return passOn(text);
      return quotedShort(*text);
    }
    case napi_symbol: return std::string("symbol");
    case napi_function: return std::string("function");
    case napi_bigint: return std::string("bigint");
    default: return std::string("object");
  }
}

// Builds the error for a value that was read but is not acceptable, as in "altScreen must be a
// boolean, got 42". If describing the value fails, that failure is returned in place of the
// refusal.
template <class T>
Result<T> refuse(napi_env env, napi_value value, ErrorKind kind, BindingStatus status,
                 std::string_view what) {
  auto description = shown(env, value);
  if (!description) return passOn(description);
  std::string message(what);
  message.append(", got ").append(*description);
  if (kind == ErrorKind::RangeError) {
    return std::unexpected(BindingError::rangeError(status, std::move(message)));
  }
  return std::unexpected(BindingError::typeError(status, std::move(message)));
}

// Reading runs the property's getter, which may throw: that exception is
// what the caller gets.
Result<napi_value> option(napi_env env, napi_value options, std::string_view name) {
  napi_value value = nullptr;
  // Node-API takes a null-terminated name, which a string_view does not promise, hence the copy.
  const std::string key(name);
  if (const napi_status status = napi_get_named_property(env, options, key.c_str(), &value);
      status != napi_ok) {
    return std::unexpected(BindingError(status, "Failed to read option `" + key + "`"));
  }
  return value;
}

Result<bool> boolOption(napi_env env, napi_value options, std::string_view name, bool fallback) {
  auto value = option(env, options, name);
  if (!value) return passOn(value);
  auto type = typeOf(env, *value, kBoolTarget);
  if (!type) return passOn(type);
  // Only undefined, which a missing property also reads as, selects the fallback. null goes on to
  // the refusal below.
  if (*type == napi_undefined) return fallback;
  bool flag = false;
  if (*type != napi_boolean || napi_get_value_bool(env, *value, &flag) != napi_ok) {
    return refuse<bool>(env, *value, ErrorKind::TypeError, BindingStatus::BooleanExpected,
                        std::string(name) + " must be a boolean");
  }
  return flag;
}

// true stands for the widest level, motion, and false for off, as in the boolean form of the
// argument.
Result<MouseTracking> mouseOption(napi_env env, napi_value options) {
  constexpr std::string_view kWhat = "mouse must be a boolean, 'click', 'drag' or 'motion'";
  auto value = option(env, options, "mouse");
  if (!value) return passOn(value);
  auto type = typeOf(env, *value, "a mouse option");
  if (!type) return passOn(type);
  if (*type == napi_undefined) return MouseTracking::off;
  if (*type == napi_boolean) {
    bool flag = false;
    if (const napi_status status = napi_get_value_bool(env, *value, &flag); status != napi_ok) {
      return std::unexpected(BindingError(status, valueConversionFailed(kBoolTarget)));
    }
    return flag ? MouseTracking::motion : MouseTracking::off;
  }
  if (*type == napi_string) {
    auto name = toText(env, *value);
    if (!name) return passOn(name);
    // An unknown name, "off" included, falls out of this block to the refusal that numbers and
    // objects also reach.
    if (const auto level = mouseTrackingNamed(*name)) return *level;
  }
  return refuse<MouseTracking>(env, *value, ErrorKind::TypeError, BindingStatus::InvalidArg,
                               kWhat);
}

Result<std::uint8_t> keyboardFlagsOption(napi_env env, napi_value options) {
  auto value = option(env, options, "kittyKeyboard");
  if (!value) return passOn(value);
  auto type = typeOf(env, *value, "a keyboard flags option");
  if (!type) return passOn(type);
  if (*type == napi_undefined) return std::uint8_t{0};
  // Read as a double so that fractions, NaN and values out of range can still be seen and refused,
  // rather than being converted to some integer first.
  double number = 0;
  if (*type != napi_number || napi_get_value_double(env, *value, &number) != napi_ok) {
    return refuse<std::uint8_t>(env, *value, ErrorKind::TypeError, BindingStatus::NumberExpected,
                                "kittyKeyboard must be an integer");
  }
  // The finite test is needed for infinity, which equals its own truncation and would otherwise be
  // reported as out of range instead of as no integer.
  if (!std::isfinite(number) || std::trunc(number) != number) {
    return refuse<std::uint8_t>(env, *value, ErrorKind::TypeError, BindingStatus::InvalidArg,
                                "kittyKeyboard must be an integer");
  }
  if (number < 0 || number > kMaxKeyboardFlags) {
    return refuse<std::uint8_t>(env, *value, ErrorKind::RangeError, BindingStatus::InvalidArg,
                                "kittyKeyboard must be from 0 to 255");
  }
  // The checks above make this conversion exact: 255 is the largest value to get here, and -0
  // becomes 0.
  return static_cast<std::uint8_t>(number);
}

// A misspelt option would otherwise be ignored, and the guard would enter
// modes the program did not ask for.
Result<void> refuseUnknownOptions(napi_env env, napi_value options) {
  const auto listFailed = [](napi_status status) {
    return std::unexpected(BindingError(status, "Failed to list the options"));
  };
  napi_value names = nullptr;
  constexpr auto kEnumerableNames =
      static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols);
  // Lists own names only, whereas option() also finds inherited properties. Numeric keys arrive as
  // strings, so { 0: true } is refused as option "0".
  napi_status status = napi_get_all_property_names(env, options, napi_key_own_only, kEnumerableNames,
                                                   napi_key_numbers_to_strings, &names);
  if (status != napi_ok) return listFailed(status);
  std::uint32_t count = 0;
  status = napi_get_array_length(env, names, &count);
  if (status != napi_ok) return listFailed(status);
  for (std::uint32_t index = 0; index < count; ++index) {
    napi_value name = nullptr;
    status = napi_get_element(env, names, index, &name);
    if (status != napi_ok) return listFailed(status);
    auto text = toText(env, name);
    if (!text) return passOn(text);
    if (std::ranges::find(kOptionNames, *text) == kOptionNames.end()) {
      return std::unexpected(BindingError::typeError(
          BindingStatus::InvalidArg, "TerminalGuard has no option \"" + *text + "\""));
    }
  }
  return {};
}

// Read in the order the options are documented; the first refusal wins.
Result<GuardModes> modesFromOptions(napi_env env, napi_value options) {
  if (auto known = refuseUnknownOptions(env, options); !known) return passOn(known);
  // An option left undefined keeps the value set here, so {} means alternate screen and bracketed
  // paste on, with mouse, focus events and keyboard flags off.
  GuardModes modes = GuardModes::optionDefaults();
  auto mouse = mouseOption(env, options);
  if (!mouse) return passOn(mouse);
  modes.mouse = *mouse;
  auto altScreen = boolOption(env, options, "altScreen", modes.altScreen);
  if (!altScreen) return passOn(altScreen);
  modes.altScreen = *altScreen;
  auto paste = boolOption(env, options, "bracketedPaste", modes.bracketedPaste);
  if (!paste) return passOn(paste);
  modes.bracketedPaste = *paste;
  auto focus = boolOption(env, options, "focusEvents", modes.focusEvents);
  if (!focus) return passOn(focus);
  modes.focusEvents = *focus;
  auto flags = keyboardFlagsOption(env, options);
  if (!flags) return passOn(flags);
  modes.kittyKeyboard = *flags;
  return modes;
}

Result<bool> isArray(napi_env env, napi_value value) {
  bool array = false;
  if (const napi_status status = napi_is_array(env, value, &array); status != napi_ok) {
    return std::unexpected(BindingError(status, valueConversionFailed(kOptionalBoolTarget)));
  }
  return array;
}

}  // namespace

Result<GuardModes> guardModesArgument(napi_env env, napi_value value) {
  auto type = typeOf(env, value, kOptionalBoolTarget);
  if (!type) return passOn(type);
  // No argument and null both count as false: the alternate screen alone, without the bracketed
  // paste that {} would bring.
  if (*type == napi_undefined || *type == napi_null) return GuardModes::fromMouseFlag(false);
  if (*type == napi_object) {
    // An array is no options object: it is refused as it always was.
    auto array = isArray(env, value);
    if (!array) return passOn(array);
    if (!*array) return modesFromOptions(env, value);
  }
  // Arrays end up here along with numbers, strings and functions. Node-API does not coerce, so
  // anything but a real boolean fails with its status.
  bool flag = false;
  if (const napi_status status = napi_get_value_bool(env, value, &flag); status != napi_ok) {
    return std::unexpected(BindingError(status, valueConversionFailed(kBoolTarget)));
  }
  // true gives the same modes as { mouse: true }: motion tracking and bracketed paste on the
  // alternate screen.
  return GuardModes::fromMouseFlag(flag);
}

}  // namespace celldelta::binding
