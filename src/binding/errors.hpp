#pragma once
// The error record of every step on the JavaScript side of the module, how it
// becomes a JavaScript exception, and the wording of the shared messages. A
// step yields a value or a BindingError; only the callback's edge throws it.
#include <node_api.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace celldelta::binding {

// ---- Status ---------------------------------------------------------------

// The status that travels with every error: the Node-API status, clamped so
// that statuses newer than this module map to one value, and the fixed name
// each value carries as the `code` of thrown errors.
enum class BindingStatus : std::uint32_t {
  Ok = 0,
  InvalidArg = 1,
  ObjectExpected = 2,
  StringExpected = 3,
  NameExpected = 4,
  FunctionExpected = 5,
  NumberExpected = 6,
  BooleanExpected = 7,
  ArrayExpected = 8,
  GenericFailure = 9,
  PendingException = 10,
  Cancelled = 11,
  EscapeCalledTwice = 12,
  HandleScopeMismatch = 13,
  CallbackScopeMismatch = 14,
  QueueFull = 15,
  Closing = 16,
  BigintExpected = 17,
  DateExpected = 18,
  ArrayBufferExpected = 19,
  DetachableArraybufferExpected = 20,
  WouldDeadlock = 21,
  NoExternalBuffersAllowed = 22,
  Unknown = 1024,
};

// Statuses 0-22 keep their value; every later one becomes Unknown.
constexpr BindingStatus toBindingStatus(napi_status status) noexcept {
  const auto value = static_cast<std::uint32_t>(status);
  return value < 23 ? static_cast<BindingStatus>(value) : BindingStatus::Unknown;
}

std::string_view statusName(BindingStatus status) noexcept;

inline std::string_view statusName(napi_status status) noexcept {
  return statusName(toBindingStatus(status));
}

// ---- The error record -----------------------------------------------------

// One count held on a value that JavaScript threw. The host refuses
// references to primitives (a thrown string, a cause of 7), so the count is
// held on a fresh object whose own property carries the value; reading gives
// the value itself. Dropping the holder unread releases the count, reporting failures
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

// Which constructor makes the thrown object: a plain Error for almost every
// failure, a TypeError or RangeError where JavaScript itself would throw one
// (a value of the wrong kind, a number out of range).
enum class ErrorKind : std::uint8_t { Error, TypeError, RangeError };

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

  static BindingError typeError(BindingStatus status, std::string reason) noexcept {
    return ofKind(ErrorKind::TypeError, status, std::move(reason));
  }
  static BindingError rangeError(BindingStatus status, std::string reason) noexcept {
    return ofKind(ErrorKind::RangeError, status, std::move(reason));
  }

  BindingError(BindingError&&) noexcept = default;
  BindingError& operator=(BindingError&&) noexcept = default;
  BindingError(const BindingError&) = delete;
  BindingError& operator=(const BindingError&) = delete;
  // Discarding: the members go in reverse order of declaration, so the value
  // reference is released first, then the reason, then the cause.
  ~BindingError() = default;

  BindingStatus status() const noexcept { return status_; }
  ErrorKind kind() const noexcept { return kind_; }
  const std::string& reason() const noexcept { return reason_; }
  bool hasCause() const noexcept { return cause_ != nullptr; }

  std::unique_ptr<BindingError> takeCause() noexcept { return std::move(cause_); }
  void setCause(BindingError cause) { cause_ = std::make_unique<BindingError>(std::move(cause)); }
  ThrownValueRef takeValue() noexcept { return std::move(value_); }

 private:
  static BindingError ofKind(ErrorKind kind, BindingStatus status, std::string reason) noexcept {
    BindingError error(status, std::move(reason));
    error.kind_ = kind;
    return error;
  }

  BindingStatus status_;
  ErrorKind kind_ = ErrorKind::Error;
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

// ---- Exceptions -----------------------------------------------------------

// Leaves exactly one exception pending: an exception that is already pending
// wins over the error, which is then only discarded.
void throwBindingError(napi_env env, BindingError error) noexcept;

// The value to throw for an error: a thrown Error object comes back as
// itself; anything else becomes a plain Error (or the error of its kind)
// with `message` = reason, `code` = status name, and `cause` when the error
// has one.
napi_value toJsError(napi_env env, BindingError error) noexcept;

// GenericFailure with String(value) as reason, holding the value, and with a
// cause made the same way from the value's own `cause` when it is an object
// that has one.
BindingError errorFromThrownValue(napi_env env, napi_value value);

// Queries of the JavaScript exception that may be pending in an environment.
// The host cannot be trusted to answer after these fail, so their failure
// stops the process.
[[noreturn]] void stopProcess(std::string_view message) noexcept;

bool exceptionPending(napi_env env) noexcept;

// Takes the pending exception out of the environment.
napi_value takePendingException(napi_env env) noexcept;

// True when a call failed because JavaScript threw inside it. The host may
// report that as PendingException or as GenericFailure with the exception
// left pending, so a failure is looked at together with the pending state.
bool failedByThrowing(napi_env env, napi_status status) noexcept;

// ---- Messages -------------------------------------------------------------
// Messages shared by several callbacks, and the one wording of each phrase
// that names a native target type. Messages used by a single file live in
// that file.

// Closing phrases naming the native type a JavaScript value was meant to become
// (or, in result messages, the native type a JavaScript value was made from).
// Also says what a caller must pass: the one phrase of every 16-bit argument.
inline constexpr std::string_view kU16Argument =
    "native type `std::uint16_t` (a number from 0 to 65535)";
inline constexpr std::string_view kU16Target = "native type `std::uint16_t`";
inline constexpr std::string_view kU32Target = "native type `std::uint32_t`";
inline constexpr std::string_view kStringTarget = "native type `std::string`";
inline constexpr std::string_view kBoolTarget = "native type `bool`";
inline constexpr std::string_view kOptionalBoolTarget = "native type `std::optional<bool>`";

inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr std::string_view kCallInfoFailed = "Failed to initialize napi function call.";
inline constexpr std::string_view kUndefinedFailed = "Failed to create napi undefined value";
inline constexpr std::string_view kWrapFailed = "Failed to initialize class `constructor`";
inline constexpr std::string_view kRegisterTerminalSizeFailed =
    "Failed to register function `terminal_size`";

// "Failed to convert <target> into napi value": a native result could not
// become a JavaScript value.
inline std::string resultConversionFailed(std::string_view target) {
  return std::string("Failed to convert ").append(target).append(" into napi value");
}

inline std::string unwrapFailed(std::string_view className) {
  return std::string("Failed to unwrap exclusive reference of `")
      .append(className)
      .append("` type from napi value");
}

}  // namespace celldelta::binding
