#pragma once
// The exported function terminalSize() and the size object it shares with
// TerminalGuard.prototype.getSize().
#include <node_api.h>

#include "binding/errors.hpp"
#include "terminal/size_query.hpp"

namespace celldelta::binding {

// A plain object with the data properties `cols` then `rows`.
Result<napi_value> sizeObject(napi_env env, TerminalSize size);

// The terminal's size now, as a new size object; a failed query is
// GenericFailure with the OS error's text.
Result<napi_value> currentSizeObject(napi_env env);

// The export list's maker: a fresh terminalSize function per environment.
Result<napi_value> makeTerminalSizeFunction(napi_env env);

}  // namespace celldelta::binding
