#pragma once
// The error record of every step on the JavaScript side of the module. A step
// yields a value or a BindingError; only the callback's edge throws it.
#include <node_api.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "binding/binding_status.hpp"

namespace celldelta::binding {

// One count held on a value that JavaScript threw. The host refuses
// references to primitives (a thrown string, a cause of 7), so the count is
// held on a one-element array that carries the value; reading gives the value
// itself. Dropping the holder unread releases the count, reporting failures
// of the host on standard error.
class ThrownValueRef {
 public:
  ThrownValueRef() = default;
  ThrownValueRef(ThrownValueRef&& other) noexcept;
  ThrownValueRef& operator=(ThrownValueRef&& other) noexcept;
  ThrownValueRef(const ThrownValueRef&) = delete;
  ThrownValueRef& operator=(const ThrownValueRef&) = delete;
  ~ThrownValueRef() { discard(); }

  // The status is that of the failing host call.
  static std::expected<ThrownValueRef, napi_status> create(napi_env env, napi_value value);

  explicit operator bool() const noexcept { return ref_ != nullptr; }

  // Reads the value and gives the count back; the host's statuses are not
  // examined (a failed read yields nullptr).
  napi_value take() noexcept;
  // The same, but a failing host call stops the process.
  napi_value takeOrStop() noexcept;

 private:
  ThrownValueRef(napi_env env, napi_ref ref) noexcept : env_(env), ref_(ref) {}
  void discard() noexcept;

  napi_env env_ = nullptr;
  napi_ref ref_ = nullptr;
};

class BindingError {
 public:
  BindingError(BindingStatus status, std::string reason) noexcept
      : status_(status), reason_(std::move(reason)) {}
  BindingError(napi_status status, std::string reason) noexcept
      : BindingError(toBindingStatus(status), std::move(reason)) {}
  BindingError(BindingStatus status, std::string_view reason)
      : BindingError(status, std::string(reason)) {}
  BindingError(napi_status status, std::string_view reason)
      : BindingError(toBindingStatus(status), std::string(reason)) {}
  BindingError(BindingStatus status, const char* reason)
      : BindingError(status, std::string(reason)) {}
  BindingError(napi_status status, const char* reason)
      : BindingError(toBindingStatus(status), std::string(reason)) {}

  // An error made from a value that JavaScript threw (errorFromThrownValue).
  BindingError(std::string reason, std::unique_ptr<BindingError> cause,
               ThrownValueRef value) noexcept
      : status_(BindingStatus::GenericFailure),
        cause_(std::move(cause)),
        reason_(std::move(reason)),
        value_(std::move(value)) {}

  BindingError(BindingError&&) noexcept = default;
  BindingError& operator=(BindingError&&) noexcept = default;
  BindingError(const BindingError&) = delete;
  BindingError& operator=(const BindingError&) = delete;
  // Discarding: the members go in reverse order of declaration, so the value
  // reference is released first, then the reason, then the cause.
  ~BindingError() = default;

  BindingStatus status() const noexcept { return status_; }
  const std::string& reason() const noexcept { return reason_; }
  bool hasCause() const noexcept { return cause_ != nullptr; }

  std::unique_ptr<BindingError> takeCause() noexcept { return std::move(cause_); }
  ThrownValueRef takeValue() noexcept { return std::move(value_); }

 private:
  BindingStatus status_;
  std::unique_ptr<BindingError> cause_;
  std::string reason_;
  ThrownValueRef value_;
};

template <class T>
using Result = std::expected<T, BindingError>;

// Hands the error of a failed step on to the caller's result.
template <class T>
std::unexpected<BindingError> passOn(Result<T>& failed) noexcept {
  return std::unexpected(std::move(failed.error()));
}

}  // namespace celldelta::binding
