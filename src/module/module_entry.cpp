// The module's one exported symbol, called by Node.js once per environment
// (the main thread and every worker) that loads the library, and the tables
// of what it exports. This is the one place that knows every subsystem's
// binding; the binding layer below knows none of them.
#include <node_api.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "binding/classes.hpp"
#include "binding/host_memory.hpp"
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

// A released version, whose finalizers Node.js runs after the collection on
// the JavaScript thread. The experimental version runs them inside the
// collection, where Node.js itself may report a callback's exception, still
// being rethrown as the collection starts, as the finalizer's: JavaScript then
// runs inside the collector and the process aborts, whatever the finalizer
// does. Frames are freed with their objects all the same (host_memory.hpp).
extern "C" __attribute__((visibility("default"))) std::int32_t node_api_module_get_api_version_v1() {
  return NAPI_VERSION;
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
  prepareHostMemory(env);
  return registerModule(env, exports, kExportList, kClassTable);
}
