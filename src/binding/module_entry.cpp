// The module's one entry point, called by Node.js once per environment (the
// main thread and every worker) that loads the library.
#include <node_api.h>

#include "binding/registry.hpp"

NAPI_MODULE_INIT() { return celldelta::binding::registerModule(env, exports); }
