/*
 * Carries failures between the host and C++ in both directions. On the way in,
 * errorFromThrownValue keeps the thrown value in a ThrownValueRef, together with its text and its
 * chain of causes. On the way out, throwBindingError lets an exception that is already pending
 * win, and otherwise throws what toJsError returns: the original value if it is an Error, else a
 * new error object with its cause attached. A ThrownValueRef owns one reference; take ignores host
 * failures while giving it back, takeOrStop ends the process on them, and discard prints them.
 */
#include "binding/errors.hpp"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace celldelta::binding {

// ---- Status names ---------------------------------------------------------

namespace {

// Indexed by the number of the status, so the order must stay that of napi_status: 9 is
// "GenericFailure", 10 is "PendingException", and 23 is past the end and becomes "Unknown".
constexpr std::array<std::string_view, 23> kStatusNames{
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

}  // namespace

std::string_view statusName(BindingStatus status) noexcept {
  const auto value = static_cast<std::uint32_t>(status);
  return value < kStatusNames.size() ? kStatusNames[value] : "Unknown";
}

// ---- Exception state -----------------------------------------------------

void stopProcess(std::string_view message) noexcept {
  constexpr std::string_view location = "celldelta";
  // This call ends the process and does not return, so code after a stopProcess branch can rely on
  // the host call having succeeded.
  napi_fatal_error(location.data(), location.size(), message.data(), message.size());
}

bool exceptionPending(napi_env env) noexcept {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) != napi_ok) {
    stopProcess("Check exception status failed");
  }
  return pending;
}

// Reading the exception also clears it, so the caller must throw it again or let it go. With
// nothing pending the host gives undefined, not null.
napi_value takePendingException(napi_env env) noexcept {
  napi_value exception = nullptr;
  if (napi_get_and_clear_last_exception(env, &exception) != napi_ok) {
    stopProcess("Get and clear last exception failed");
  }
  return exception;
}

bool failedByThrowing(napi_env env, napi_status status) noexcept {
  if (status == napi_ok) return false;
  // Another status does not prove that nothing was thrown, so the host is asked as well.
  return status == napi_pending_exception || exceptionPending(env);
}

// ---- Thrown value references ----------------------------------------------

namespace {

constexpr const char* kSlot = "value";

void printFailure(const char* what, napi_status status) noexcept {
  const std::string_view name = statusName(status);
  // The name is printed by its length because a string_view need not end in a NUL.
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(name.size()), name.data());
}

}  // namespace

ThrownValueRef::ThrownValueRef(ThrownValueRef&& other) noexcept
    : env_(std::exchange(other.env_, nullptr)), ref_(std::exchange(other.ref_, nullptr)) {}

ThrownValueRef& ThrownValueRef::operator=(ThrownValueRef&& other) noexcept {
  // Assigning an object to itself would otherwise discard the very reference it should keep. For
  // any other source, the old reference is given back before it is overwritten.
  if (this != &other) {
    discard();
    env_ = std::exchange(other.env_, nullptr);
    ref_ = std::exchange(other.ref_, nullptr);
  }
  return *this;
}

// The reference is made to the holder, so a primitive, such as the 42 of throw 42, can be kept
// like an object. On failure the status is that of the first step that failed, since the later
// ones are skipped.
std::expected<ThrownValueRef, napi_status> ThrownValueRef::create(napi_env env, napi_value value) {
  // The value is an own data property of a fresh object: neither defining
  // nor reading it can reach a setter or getter that JavaScript put on a
  // prototype.
  napi_value holder = nullptr;
  napi_status status = napi_create_object(env, &holder);
  const napi_property_descriptor slot{.utf8name = kSlot, .name = nullptr, .method = nullptr,
                                      .getter = nullptr, .setter = nullptr, .value = value,
                                      .attributes = napi_default, .data = nullptr};
  if (status == napi_ok) status = napi_define_properties(env, holder, 1, &slot);
  napi_ref ref = nullptr;
  if (status == napi_ok) status = napi_create_reference(env, holder, 1, &ref);
  if (status != napi_ok) return std::unexpected(status);
  return ThrownValueRef(env, ref);
}

// Returns the value and leaves this object empty, so a second call returns null. Null also comes
// back when the host cannot read the value; the reference is given up in that case too.
napi_value ThrownValueRef::take() noexcept {
  if (ref_ == nullptr) return nullptr;
  napi_value holder = nullptr;
  napi_value value = nullptr;
  if (napi_get_reference_value(env_, ref_, &holder) == napi_ok && holder != nullptr) {
    napi_get_named_property(env_, holder, kSlot, &value);
  }
  // create made the reference with a count of 1, so this unref normally brings it to 0 and the
  // reference is deleted.
  std::uint32_t remaining = 1;
  if (napi_reference_unref(env_, ref_, &remaining) == napi_ok && remaining == 0) {
    napi_delete_reference(env_, ref_);
  }
  ref_ = nullptr;
  return value;
}

// The same hand-over as take, except that a null result can only mean that there was no reference:
// each host failure ends the process.
napi_value ThrownValueRef::takeOrStop() noexcept {
  if (ref_ == nullptr) return nullptr;
  napi_value holder = nullptr;
  napi_value value = nullptr;
  if (napi_get_reference_value(env_, ref_, &holder) != napi_ok || holder == nullptr ||
      napi_get_named_property(env_, holder, kSlot, &value) != napi_ok) {
    stopProcess("Get error cause reference value failed");
  }
  std::uint32_t remaining = 1;
  if (napi_reference_unref(env_, ref_, &remaining) != napi_ok) {
    stopProcess("unref error cause reference failed");
  }
  if (remaining == 0 && napi_delete_reference(env_, ref_) != napi_ok) {
    stopProcess("delete error cause reference failed");
  }
  ref_ = nullptr;
  return value;
}

// Gives the reference back without reading the value. ref_ is cleared even after a failure, so
// nothing is tried twice.
void ThrownValueRef::discard() noexcept {
  if (ref_ == nullptr) return;
  std::uint32_t remaining = 1;
  const napi_status unref = napi_reference_unref(env_, ref_, &remaining);
  if (unref != napi_ok) {
    printFailure("unref error reference failed", unref);
  } else if (remaining == 0) {
    const napi_status deleted = napi_delete_reference(env_, ref_);
    if (deleted != napi_ok) printFailure("delete error reference failed", deleted);
  }
  ref_ = nullptr;
}

// ---- Errors to exceptions and back ---------------------------------------

namespace {

// A cause chain can be cyclic (an object that is its own cause) or endless (a
// getter making a fresh object each time); deeper causes are not followed.
constexpr unsigned kMaxCauseDepth = 32;

napi_value makeString(napi_env env, std::string_view text) noexcept {
  napi_value out = nullptr;
  napi_create_string_utf8(env, text.data(), text.size(), &out);
  return out;
}

// Whatever JavaScript throws while the thrown value is being looked at is
// dropped: the value itself is what the error is about.
void dropExceptionAfter(napi_env env, napi_status status) noexcept {
  if (failedByThrowing(env, status)) takePendingException(env);
}

// String(value), or empty. What String() itself throws stays pending: for an
// object the read of its cause then fails and drops it; for anything else
// (a Symbol) it is the exception the caller ends up seeing, as a pending
// exception always wins.
std::string stringForm(napi_env env, napi_value value) {
  napi_value text = nullptr;
  if (napi_coerce_to_string(env, value, &text) != napi_ok) return {};
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, text, nullptr, 0, &length) != napi_ok) return {};
  // The host also writes a closing NUL: for "abc" the length is 3, the buffer holds 4 bytes, and
  // the resize below cuts it back to 3.
  std::string bytes(length + 1, '\0');
  std::size_t copied = 0;
  if (napi_get_value_string_utf8(env, text, bytes.data(), bytes.size(), &copied) != napi_ok) {
    return {};
  }
  bytes.resize(copied);
  return bytes;
}

BindingError fromThrown(napi_env env, napi_value value, unsigned depth);

std::unique_ptr<BindingError> causeOf(napi_env env, napi_value value, unsigned depth) {
  napi_valuetype type = napi_undefined;
  // The depth is tested first, so at the limit no getter runs. Depths 0 to 31 read a cause, which
  // bounds a chain at the thrown value and 32 causes.
  if (depth >= kMaxCauseDepth || napi_typeof(env, value, &type) != napi_ok || type != napi_object) {
    return nullptr;
  }
  napi_value cause = nullptr;
  const napi_status read = napi_get_named_property(env, value, "cause", &cause);
  if (read != napi_ok) {
    dropExceptionAfter(env, read);
    return nullptr;
  }
  napi_valuetype causeType = napi_undefined;
  // Only undefined and null count as having no cause; 0, false or an empty string is kept as one.
  if (napi_typeof(env, cause, &causeType) != napi_ok || causeType == napi_undefined ||
      causeType == napi_null) {
    return nullptr;
  }
  return std::make_unique<BindingError>(fromThrown(env, cause, depth + 1));
}

BindingError fromThrown(napi_env env, napi_value value, unsigned depth) {
  // The reference is made before anything can run JavaScript, because an exception left pending by
  // stringForm would make the host refuse to define the slot. If it cannot be made, the error
  // carries that status and neither text nor cause.
  auto ref = ThrownValueRef::create(env, value);
  if (!ref) return BindingError(ref.error(), "Create Error reference failed");
  std::string reason = stringForm(env, value);
  auto cause = causeOf(env, value, depth);
  return BindingError(std::move(reason), std::move(cause), std::move(*ref));
}

// A cause that holds a thrown value is set as that value, whatever its type.
napi_value causeValue(napi_env env, BindingError cause) noexcept {
  ThrownValueRef value = cause.takeValue();
  // The value is passed on whole, with whatever cause property it has, so the native causes below
  // it are not needed. Without a value, toJsError builds an object and comes back here for the
  // next cause.
  if (value) return value.takeOrStop();
  return toJsError(env, std::move(cause));
}

using ErrorMaker = napi_status (*)(napi_env, napi_value, napi_value, napi_value*);

ErrorMaker errorMaker(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::TypeError: return napi_create_type_error;
    case ErrorKind::RangeError: return napi_create_range_error;
    case ErrorKind::Error: break;
  }
  // A kind that matches no case also ends here and becomes a plain Error.
  return napi_create_error;
}

}  // namespace

BindingError errorFromThrownValue(napi_env env, napi_value value) {
  return fromThrown(env, value, 0);
}

napi_value toJsError(napi_env env, BindingError error) noexcept {
  if (ThrownValueRef thrown = error.takeValue()) {
    napi_value value = thrown.take();
    bool isError = false;
    napi_is_error(env, value, &isError);
    // Returning the same object keeps its identity, stack and own properties. For throw 42 the
    // value is no Error, so it is dropped and a new error with the message "42" is made below.
    if (isError) return value;
  }
  napi_value object = nullptr;
  const auto create = errorMaker(error.kind());
  // The status name becomes the code property and the reason becomes the message.
  create(env, makeString(env, statusName(error.status())), makeString(env, error.reason()), &object);
  if (auto cause = error.takeCause()) {
    napi_set_named_property(env, object, "cause", causeValue(env, std::move(*cause)));
  }
  return object;
}

void throwBindingError(napi_env env, BindingError error) noexcept {
  // This status means that the host already holds the exception, so there is nothing to make or
  // throw.
  if (error.status() == BindingStatus::PendingException) return;
  if (exceptionPending(env)) {
    // The earlier exception is kept and the new error dropped. It has to be taken out first
    // because napi_throw refuses to run while an exception is pending.
    napi_throw(env, takePendingException(env));
    return;
  }
  napi_throw(env, toJsError(env, std::move(error)));
}

}  // namespace celldelta::binding
