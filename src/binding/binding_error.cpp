/*
 * Keeps a value thrown by JavaScript alive across host calls by storing it in a property of a
 * holder object and holding one strong reference to that holder. create builds the pair; take,
 * takeOrStop or the destructor's discard later gives the count back, and they differ in how they
 * treat a failing host call. A null ref_ marks an instance that owns nothing, and moves and
 * releases leave that state behind.
 */
#include "binding/binding_error.hpp"

#include <cstdio>
#include <utility>

#include "binding/exception_state.hpp"

namespace celldelta::binding {

namespace {

constexpr const char* kSlot = "value";

void printFailure(const char* what, napi_status status) noexcept {
  const std::string_view name = statusName(status);
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(name.size()), name.data());
}

}  // namespace

ThrownValueRef::ThrownValueRef(ThrownValueRef&& other) noexcept
    : env_(std::exchange(other.env_, nullptr)), ref_(std::exchange(other.ref_, nullptr)) {}

ThrownValueRef& ThrownValueRef::operator=(ThrownValueRef&& other) noexcept {
  if (this != &other) {
    // Gives back the count this instance already holds, which overwriting ref_ would leak.
    discard();
    env_ = std::exchange(other.env_, nullptr);
    ref_ = std::exchange(other.ref_, nullptr);
  }
  return *this;
}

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
  // The reference comes last, so a failure in an earlier step leaves nothing to release.
  if (status == napi_ok) status = napi_create_reference(env, holder, 1, &ref);
  if (status != napi_ok) return std::unexpected(status);
  return ThrownValueRef(env, ref);
}

napi_value ThrownValueRef::take() noexcept {
  if (ref_ == nullptr) return nullptr;
  napi_value holder = nullptr;
  napi_value value = nullptr;
  // Read before the unref: at count zero the reference turns weak and no longer keeps the holder
  // alive.
  if (napi_get_reference_value(env_, ref_, &holder) == napi_ok && holder != nullptr) {
    napi_get_named_property(env_, holder, kSlot, &value);
  }
  std::uint32_t remaining = 1;
  // With the count of 1 from create, the unref yields 0 and the reference is deleted; a count of
  // zero alone does not free it.
  if (napi_reference_unref(env_, ref_, &remaining) == napi_ok && remaining == 0) {
    napi_delete_reference(env_, ref_);
  }
  ref_ = nullptr;
  return value;
}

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
  // Cleared even after a failed host call, so the release is not tried again.
  ref_ = nullptr;
}

}  // namespace celldelta::binding
