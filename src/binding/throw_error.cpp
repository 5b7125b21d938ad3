#include "binding/throw_error.hpp"

#include <string>
#include <string_view>

#include "binding/exception_state.hpp"

namespace celldelta::binding {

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
  if (napi_typeof(env, cause, &causeType) != napi_ok || causeType == napi_undefined ||
      causeType == napi_null) {
    return nullptr;
  }
  return std::make_unique<BindingError>(fromThrown(env, cause, depth + 1));
}

BindingError fromThrown(napi_env env, napi_value value, unsigned depth) {
  auto ref = ThrownValueRef::create(env, value);
  if (!ref) return BindingError(ref.error(), "Create Error reference failed");
  std::string reason = stringForm(env, value);
  auto cause = causeOf(env, value, depth);
  return BindingError(std::move(reason), std::move(cause), std::move(*ref));
}

// A cause that holds a thrown value is set as that value, whatever its type.
napi_value causeValue(napi_env env, BindingError cause) noexcept {
  ThrownValueRef value = cause.takeValue();
  if (value) return value.takeOrStop();
  return toJsError(env, std::move(cause));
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
    if (isError) return value;
  }
  napi_value object = nullptr;
  napi_create_error(env, makeString(env, statusName(error.status())),
                    makeString(env, error.reason()), &object);
  if (auto cause = error.takeCause()) {
    napi_set_named_property(env, object, "cause", causeValue(env, std::move(*cause)));
  }
  return object;
}

void throwBindingError(napi_env env, BindingError error) noexcept {
  if (error.status() == BindingStatus::PendingException) return;
  if (exceptionPending(env)) {
    napi_throw(env, takePendingException(env));
    return;
  }
  napi_throw(env, toJsError(env, std::move(error)));
}

}  // namespace celldelta::binding
