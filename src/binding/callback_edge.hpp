#pragma once
// Where native work hands its outcome to the host: a value is returned, an
// error is thrown and no value returned. Nothing of C++ leaks past this
// point; an allocation that fails on the way becomes a thrown error too.
#include <node_api.h>

#include <exception>
#include <new>

#include "binding/binding_error.hpp"
#include "binding/throw_error.hpp"

namespace celldelta::binding {

inline constexpr const char* kOutOfMemory = "Out of memory";

namespace detail {

// body() returns a Result; a C++ exception escaping it becomes its error.
template <class Body>
auto guarded(Body& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return std::unexpected(BindingError(BindingStatus::GenericFailure, kOutOfMemory));
  } catch (const std::exception& failure) {
    return std::unexpected(BindingError(BindingStatus::GenericFailure, failure.what()));
  }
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
