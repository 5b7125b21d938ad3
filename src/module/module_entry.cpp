// The module's one exported symbol, called by Node.js once per environment
// (the main thread and every worker) that loads the library, and the tables
// of what it exports. This is the one place that knows every subsystem's
// binding; the binding layer below knows none of them.
#include <node_api.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "binding/classes.hpp"
#include "render/renderer_binding.hpp"
#if !defined(CELLDELTA_NO_TERMINAL)
#include "terminal/terminal_guard_binding.hpp"
#include "terminal/terminal_size_binding.hpp"
#endif

namespace celldelta::binding {
namespace {

// What the module exports, read in full by every environment that loads it.
// One line per entry; the order of each list is the order of definition.
// A build without a terminal (WebAssembly) exports the renderer alone; the
// package gives it the terminal half written in JavaScript.
#if defined(CELLDELTA_NO_TERMINAL)
constexpr std::span<const ExportEntry> kExportList{};

constexpr ClassEntry kClassTable[] = {
    {"Renderer", kRendererProperties},
};
#else
constexpr ExportEntry kExportList[] = {
    {"terminalSize", makeTerminalSizeFunction},
};

constexpr ClassEntry kClassTable[] = {
    {"Renderer", kRendererProperties},
    {"TerminalGuard", kTerminalGuardProperties},
};
#endif

static_assert(std::ranges::all_of(kClassTable, hasOneConstructor),
              "every class needs exactly one constructor entry");

}  // namespace
}  // namespace celldelta::binding

// Node.js calls a finalizer while it collects the object, rather than on a
// later turn of the event loop, only for a module that declares this
// version; otherwise a synchronous loop that drops renderers holds every
// frame until it yields. No finalizer here touches JavaScript (they free
// native records, restore the terminal and report external memory), which is
// what that promise asks. Hosts that ignore the declaration finalize later,
// as before.
extern "C" __attribute__((visibility("default"))) std::int32_t node_api_module_get_api_version_v1() {
  return NAPI_VERSION_EXPERIMENTAL;
}

// The runtime for WebAssembly looks for its own name of the same entry.
#if defined(__wasm__)
#define CELLDELTA_MODULE_ENTRY napi_register_wasm_v1
#else
#define CELLDELTA_MODULE_ENTRY napi_register_module_v1
#endif

extern "C" __attribute__((visibility("default"))) napi_value CELLDELTA_MODULE_ENTRY(
    napi_env env, napi_value exports) {
  using namespace celldelta::binding;
  return registerModule(env, exports, kExportList, kClassTable);
}
