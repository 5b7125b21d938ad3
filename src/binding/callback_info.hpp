#pragma once
// The first step of every callback: `this` and exactly as many arguments as
// the member takes (missing ones arrive as undefined, extra ones are ignored).
#include <node_api.h>

#include <array>
#include <cstddef>

#include "binding/binding_error.hpp"
#include "binding/messages.hpp"

namespace celldelta::binding {

template <std::size_t N>
struct CallFrame {
  napi_value self = nullptr;
  std::array<napi_value, N> args{};
};

template <std::size_t N>
Result<CallFrame<N>> fetchCall(napi_env env, napi_callback_info info) {
  CallFrame<N> frame;
  std::size_t count = N;
  napi_value* argv = N == 0 ? nullptr : frame.args.data();
  const napi_status status = napi_get_cb_info(env, info, &count, argv, &frame.self, nullptr);
  if (status != napi_ok) return std::unexpected(BindingError(status, kCallInfoFailed));
  return frame;
}

}  // namespace celldelta::binding
