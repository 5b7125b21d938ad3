/*
 * Turns the JavaScript options object of a Renderer into a RendererOptions, starting from that
 * struct's defaults and replacing just what the object sets. toRendererOptions first checks the
 * key names, then reads layout, colors and the four booleans in a fixed order, and the first
 * failure ends the conversion. Values are read through optionValue, which separates a failed read
 * from an option that is not set. No state is kept between calls; errors travel back as Result
 * values, and an exception already raised by JavaScript is passed on as pending.
 */
#include "render/renderer_options_binding.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "binding/conversions.hpp"

namespace celldelta::binding {
namespace {

// The order here is also the order in which an error message lists the names.
constexpr std::array<std::pair<std::string_view, Layout>, 2> kLayouts{{
    {"basic", Layout::basic},
    {"rgb", Layout::rgb},
}};

// The keys are strings, so the number 256 is refused where the string "256" is accepted.
constexpr std::array<std::pair<std::string_view, ColorDepth>, 4> kDepths{{
    {"truecolor", ColorDepth::truecolor},
    {"256", ColorDepth::palette256},
    {"16", ColorDepth::palette16},
    {"none", ColorDepth::none},
}};

// Each key that toRendererOptions reads must be listed here too, or refuseUnknownOptions rejects
// it before it is read.
constexpr std::array<std::string_view, 6> kOptionNames{"layout", "colors", "synchronized", "compact",
                                                       "fullWidth", "windowsConsole"};

// A name longer than any option's is shown cut to this many bytes.
constexpr std::size_t kShownBytes = 40;

// The message is empty because the JavaScript exception already pending carries the real one.
BindingError thrown() { return BindingError(BindingStatus::PendingException, ""); }

// The option's value; nullopt when it is missing or undefined.
Result<std::optional<napi_value>> optionValue(napi_env env, napi_value options, const char* key) {
  napi_value value = nullptr;
  // Reading a property can run a getter, which is why a thrown exception is told apart from other
  // failures.
  const napi_status read = napi_get_named_property(env, options, key, &value);
  if (failedByThrowing(env, read)) return std::unexpected(thrown());
  if (read != napi_ok) return std::unexpected(BindingError(read, "Failed to read a Renderer option"));
  napi_valuetype type = napi_undefined;
  const napi_status typed = napi_typeof(env, value, &type);
  if (typed != napi_ok) return std::unexpected(BindingError(typed, "Failed to read a Renderer option"));
  // Only undefined counts as missing: null goes on as a value and then fails the caller's type
  // check.
  if (type == napi_undefined) return std::optional<napi_value>();
  return std::optional<napi_value>(value);
}

std::string expectation(const char* key, std::string_view what) {
  return std::string("Expected Renderer option `").append(key).append("` to be ").append(what);
}

// Joins the quoted names with commas and puts "or" before the last: the depths give 'truecolor',
// '256', '16' or 'none'.
template <std::size_t N, class T>
std::string namesList(const std::array<std::pair<std::string_view, T>, N>& names) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) list.append(i + 1 == N ? " or " : ", ");
    list.append("'").append(names[i].first).append("'");
  }
  return list;
}

// One of the names, or the option's default when it is missing.
template <std::size_t N, class T>
Result<T> namedOption(napi_env env, napi_value options, const char* key,
                      const std::array<std::pair<std::string_view, T>, N>& names, T fallback) {
  auto value = optionValue(env, options, key);
  // The outer Result tells whether the read failed, the inner optional whether the option is set,
  // so both are tested before the value is used.
  if (!value) return passOn(value);
  if (!*value) return fallback;
  const std::string wanted = expectation(key, namesList(names));
  napi_valuetype type = napi_undefined;
  napi_typeof(env, **value, &type);
  if (type != napi_string) {
    return std::unexpected(BindingError::typeError(
        BindingStatus::StringExpected, wanted + ", got " + std::string(valueTypeName(type))));
  }
  auto text = toText(env, **value);
  if (!text) return passOn(text);
  // The match is exact, case included: "RGB" is not "rgb".
  for (const auto& [name, meaning] : names) {
    if (*text == name) return meaning;
  }
  std::string shown = text->size() > kShownBytes ? text->substr(0, kShownBytes) + "..." : *text;
  return std::unexpected(
      BindingError::typeError(BindingStatus::InvalidArg, wanted + ", got '" + shown + "'"));
}

Result<bool> booleanOption(napi_env env, napi_value options, const char* key, bool fallback) {
  auto value = optionValue(env, options, key);
  if (!value) return passOn(value);
  if (!*value) return fallback;
  bool flag = false;
  // Node-API does not coerce here, so 1 or "true" fails and falls through to the type error.
  if (napi_get_value_bool(env, **value, &flag) == napi_ok) return flag;
  napi_valuetype type = napi_undefined;
  napi_typeof(env, **value, &type);
  return std::unexpected(BindingError::typeError(
      BindingStatus::BooleanExpected,
      expectation(key, "a boolean") + ", got " + std::string(valueTypeName(type))));
}

// A misspelt option would otherwise be ignored, and the renderer would draw
// in a layout or with colours the program did not ask for.
Result<void> refuseUnknownOptions(napi_env env, napi_value options) {
  const auto listFailed = [](napi_status status) {
    return std::unexpected(BindingError(status, "Failed to list the Renderer options"));
  };
  napi_value names = nullptr;
  // Own enumerable string keys are checked; symbol keys and inherited ones are not.
  constexpr auto kEnumerableNames =
      static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols);
  // Integer keys arrive as strings, so toText can read them: {0: true} is refused as option "0".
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
    // Only the name counts, so an unknown key is refused even when its value is undefined.
    if (std::ranges::find(kOptionNames, *text) == kOptionNames.end()) {
      const std::string shown = text->size() > kShownBytes ? text->substr(0, kShownBytes) + "..." : *text;
      return std::unexpected(BindingError::typeError(BindingStatus::InvalidArg,
                                                     "Renderer has no option \"" + shown + "\""));
    }
  }
  return {};
}

}  // namespace

// The result points to a string literal, so the caller never frees it.
const char* layoutName(Layout layout) noexcept { return layout == Layout::rgb ? "rgb" : "basic"; }

Result<RendererOptions> toRendererOptions(napi_env env, napi_value value) {
  RendererOptions options;
  napi_valuetype type = napi_undefined;
  const napi_status typed = napi_typeof(env, value, &type);
  if (typed != napi_ok) return std::unexpected(BindingError(typed, "Failed to read the Renderer options"));
  if (type == napi_undefined) return options;
  // null and functions have types of their own and are refused. An array passes as an object: an
  // empty one gives the defaults, while ["rgb"] is refused for its key "0".
  if (type != napi_object) {
    return std::unexpected(BindingError::typeError(
        BindingStatus::ObjectExpected,
        "Expected the Renderer options to be an object, got " + std::string(valueTypeName(type))));
  }
  // Runs before any option is read, so an unknown name is reported ahead of a wrong value
  // elsewhere in the object.
  if (auto known = refuseUnknownOptions(env, value); !known) return passOn(known);
  auto layout = namedOption(env, value, "layout", kLayouts, options.layout);
  if (!layout) return passOn(layout);
  auto colors = namedOption(env, value, "colors", kDepths, options.colors);
  if (!colors) return passOn(colors);
  options.layout = *layout;
  options.colors = *colors;
  // Each key is paired with a pointer to its member, so one loop body uses the field first as the
  // fallback and then as the destination.
  for (auto [key, field] : {std::pair{"synchronized", &RendererOptions::synchronized},
                            std::pair{"compact", &RendererOptions::compact},
                            std::pair{"fullWidth", &RendererOptions::fullWidth},
                            std::pair{"windowsConsole", &RendererOptions::windowsConsole}}) {
    auto flag = booleanOption(env, value, key, options.*field);
    if (!flag) return passOn(flag);
    options.*field = *flag;
  }
  return options;
}

}  // namespace celldelta::binding
