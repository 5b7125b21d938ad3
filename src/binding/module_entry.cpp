// The module's one exported symbol, called by Node.js once per environment
// (the main thread and every worker) that loads the library.
#include <node_api.h>

#include "binding/registry.hpp"

extern "C" __attribute__((visibility("default"))) napi_value napi_register_module_v1(
    napi_env env, napi_value exports) {
  return celldelta::binding::registerModule(env, exports);
}
