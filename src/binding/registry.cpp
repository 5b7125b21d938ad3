/*
 * Fills the exports object from two constant tables. registerModule gives each entry to runStep as
 * a step of its own: registerExport calls the entry's maker and sets the value it returns, while
 * registerClass splits the property list into a constructor and descriptors, defines the class and
 * then sets it. Both helpers report failure through their Result rather than throwing.
 */
#include "binding/registry.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "binding/binding_error.hpp"
#include "binding/callback_edge.hpp"
#include "binding/registry_types.hpp"
#include "render/renderer_binding.hpp"
#include "terminal/terminal_guard_binding.hpp"
#include "terminal/terminal_size_binding.hpp"

namespace celldelta::binding {

namespace {

// What the module exports, read in full by every environment that loads it.
// One line per entry; the order of each list is the order of definition.
constexpr std::initializer_list<ExportEntry> kExportList = {
    {"terminalSize", makeTerminalSizeFunction},
};

constexpr std::initializer_list<ClassEntry> kClassTable = {
    {"Renderer", kRendererProperties},
    {"TerminalGuard", kTerminalGuardProperties},
};

constexpr bool hasOneConstructor(const ClassEntry& entry) {
  return std::ranges::count_if(entry.properties, [](const PropertyEntry& property) {
           return property.isConstructor != 0;
         }) == 1;
}
// registerClass starts from a null constructor and keeps the last one it meets, so an entry with
// none would give the host a null callback and one with two would lose the first. Checking here
// turns either mistake into a compile error.
static_assert(std::ranges::all_of(kClassTable, hasOneConstructor),
              "every class needs exactly one constructor entry");

Result<void> registerExport(napi_env env, napi_value exports, const ExportEntry& entry) {
  auto value = entry.make(env);
  // The maker's own error goes on unchanged; only a failed property set is worded with the
  // export's name.
  if (!value) return passOn(value);
  const napi_status status = napi_set_named_property(env, exports, entry.name, *value);
  if (status != napi_ok) {
    return std::unexpected(
        BindingError(status, std::string("Failed to register export `") + entry.name + "`"));
  }
  return {};
}

napi_property_descriptor describe(const PropertyEntry& entry) noexcept {
  // Node-API takes a property's name either as UTF-8 text or as a JavaScript value, so `name`
  // stays null beside utf8name.
  return {.utf8name = entry.name,
          .name = nullptr,
          .method = entry.method,
          .getter = entry.getter,
          .setter = entry.setter,
          .value = entry.value,
          .attributes = entry.attributes,
          .data = nullptr};
}

Result<void> registerClass(napi_env env, napi_value exports, const ClassEntry& entry) {
  napi_callback constructor = nullptr;
  std::vector<napi_property_descriptor> descriptors;
  for (const PropertyEntry& property : entry.properties) {
    // napi_define_class takes the constructor as a separate argument, so its entry must stay out
    // of the descriptors.
    if (property.isConstructor != 0) {
      constructor = property.method;
    } else {
      descriptors.push_back(describe(property));
    }
  }
  napi_value cls = nullptr;
  const std::size_t nameLength = std::char_traits<char>::length(entry.name);
  napi_status status = napi_define_class(env, entry.name, nameLength, constructor, nullptr,
                                         descriptors.size(), descriptors.data(), &cls);
  // A class that was not made is not set on the exports.
  if (status == napi_ok) status = napi_set_named_property(env, exports, entry.name, cls);
  // Covers both calls above, since status holds whichever failed first.
  if (status != napi_ok) {
    return std::unexpected(
        BindingError(status, std::string("Failed to register class `") + entry.name + "`"));
  }
  return {};
}

}  // namespace

napi_value registerModule(napi_env env, napi_value exports) noexcept {
  for (const ExportEntry& entry : kExportList) {
    runStep(env, [&] { return registerExport(env, exports, entry); });
  }
  for (const ClassEntry& entry : kClassTable) {
    runStep(env, [&] { return registerClass(env, exports, entry); });
  }
  return exports;
}

}  // namespace celldelta::binding
