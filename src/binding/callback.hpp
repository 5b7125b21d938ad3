#pragma once
// The two ends of every callback. First, `this` and exactly as many arguments
// as the member takes (missing ones arrive as undefined, extra ones are
// ignored). Last, where native work hands its outcome to the host: a value is
// returned, an error is thrown and no value returned. Nothing of C++ leaks
// past that point; an allocation that fails on the way becomes a thrown error
// too.
#include <node_api.h>

#include <array>
#include <cstddef>
#include <exception>
#include <new>

#include "binding/errors.hpp"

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

namespace detail {

// body() returns a Result; a C++ exception escaping it becomes its error.
// Built without exceptions there is nothing to catch: the steps that may
// run out of memory on a frame's path ask for the room first.
template <class Body>
auto guarded(Body& body) noexcept -> decltype(body()) {
#if defined(__cpp_exceptions)
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return std::unexpected(BindingError(BindingStatus::GenericFailure, kOutOfMemory));
  } catch (const std::exception& failure) {
    return std::unexpected(BindingError(BindingStatus::GenericFailure, failure.what()));
  }
#else
  return body();
#endif
}

}  // namespace detail

// A callback's whole run: the value on success, else nullptr with the
// exception pending.
template <class Body>
napi_value runCallback(napi_env env, Body&& body) noexcept {
  Result<napi_value> result = detail::guarded(body);
  if (result) return *result;
  throwBindingError(env, std::move(result.error()));
  return nullptr;
}

// One step whose failure is thrown while the caller goes on.
template <class Body>
void runStep(napi_env env, Body&& body) noexcept {
  Result<void> result = detail::guarded(body);
  if (!result) throwBindingError(env, std::move(result.error()));
}

}  // namespace celldelta::binding
