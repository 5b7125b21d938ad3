#pragma once
// A cell array argument: a Uint32Array whose elements are read in place for
// the duration of one call, kept alive by a reference the call holds.
#include <node_api.h>

#include <cstdint>
#include <span>

#include "binding/binding_error.hpp"

namespace celldelta::binding {

class CellArrayArgument {
 public:
  // Refuses anything that is not a Uint32Array, naming what it got.
  static Result<CellArrayArgument> take(napi_env env, napi_value value);

  CellArrayArgument(CellArrayArgument&& other) noexcept;
  CellArrayArgument& operator=(CellArrayArgument&&) = delete;
  CellArrayArgument(const CellArrayArgument&) = delete;
  CellArrayArgument& operator=(const CellArrayArgument&) = delete;
  // On a path that already failed the first error wins, so a failed release
  // here is not reported.
  ~CellArrayArgument() { (void)releaseReference(); }

  // The view's own elements (empty for a view without data).
  std::span<const std::uint32_t> cells() const noexcept { return cells_; }

  // Gives the reference back once the work is done; a failure of the host
  // becomes the call's error. The cells must not be used afterwards.
  Result<void> release();

 private:
  struct ReleaseFailure {
    napi_status status;
    const char* message;
  };

  CellArrayArgument(napi_env env, napi_ref ref) noexcept : env_(env), ref_(ref) {}
  ReleaseFailure releaseReference() noexcept;

  napi_env env_;
  napi_ref ref_;
  std::span<const std::uint32_t> cells_;
};

}  // namespace celldelta::binding
