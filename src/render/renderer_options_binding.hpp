#pragma once
// The third argument of `new Renderer(width, height, options)` as the
// record's RendererOptions.
#include <node_api.h>

#include "binding/errors.hpp"
#include "render/cell_style.hpp"

namespace celldelta::binding {

// undefined, and any key that is missing or undefined, keeps the default.
// Anything but an object, a key of the wrong type and an unknown name are a
// TypeError; what a getter throws is thrown as it is.
Result<RendererOptions> toRendererOptions(napi_env env, napi_value value);

// The name a layout has in JavaScript: "basic" or "rgb".
const char* layoutName(Layout layout) noexcept;

}  // namespace celldelta::binding
