/*
 * Builds the module's exports and classes from the entry tables, and holds two helpers for class
 * bindings: the check for new and the report of native memory. registerModule runs each entry as a
 * runStep of its own, so an entry that fails is thrown and the later ones are still tried. An
 * entry's value or class is made first and then set on the exports under the entry's name.
 */
#include "binding/classes.hpp"

#include <string>
#include <vector>

#include "binding/callback.hpp"

namespace celldelta::binding {

namespace {

Result<void> registerExport(napi_env env, napi_value exports, const ExportEntry& entry) {
  auto value = entry.make(env);
  if (!value) return passOn(value);
  const napi_status status = napi_set_named_property(env, exports, entry.name, *value);
  if (status != napi_ok) {
    return std::unexpected(
        BindingError(status, std::string("Failed to register export `") + entry.name + "`"));
  }
  return {};
}

napi_property_descriptor describe(const PropertyEntry& entry) noexcept {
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
    // The constructor is passed to napi_define_class as an argument of its own, not as a property.
    // If several entries are marked, the last one wins; if none is, the callback stays null and
    // the host refuses the class.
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
  if (status != napi_ok) {
    return std::unexpected(
        BindingError(status, std::string("Failed to register class `") + entry.name + "`"));
  }
  return {};
}

}  // namespace

Result<void> requireConstructCall(napi_env env, napi_callback_info info,
                                  std::string_view className) {
  napi_value newTarget = nullptr;
  const napi_status status = napi_get_new_target(env, info, &newTarget);
  if (status != napi_ok) return std::unexpected(BindingError(status, kCallInfoFailed));
  // The host gives a null new.target for a plain call and the constructor for a call with new.
  if (newTarget != nullptr) return {};
  std::string message("Class constructor ");
  message.append(className).append(" cannot be invoked without 'new'");
  return std::unexpected(BindingError::typeError(BindingStatus::InvalidArg, std::move(message)));
}

void ExternalMemory::report(napi_env env, std::size_t bytes) noexcept {
  const auto now = static_cast<std::int64_t>(bytes);
  if (now == reported_) return;
  std::int64_t total = 0;
  // Only the difference is sent: after 1000 bytes, a report of 400 sends -600. reported_ moves
  // only when the host accepts, so a change that failed is included in the next report.
  if (napi_adjust_external_memory(env, now - reported_, &total) == napi_ok) reported_ = now;
}

napi_value registerModule(napi_env env, napi_value exports, std::span<const ExportEntry> exportList,
                          std::span<const ClassEntry> classTable) noexcept {
  for (const ExportEntry& entry : exportList) {
    runStep(env, [&] { return registerExport(env, exports, entry); });
  }
  for (const ClassEntry& entry : classTable) {
    runStep(env, [&] { return registerClass(env, exports, entry); });
  }
  return exports;
}

}  // namespace celldelta::binding
