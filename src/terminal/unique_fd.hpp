#pragma once
// Sole ownership of one file descriptor, closed when the owner goes away.
#include <expected>
#include <utility>

#include "output/os_error.hpp"

namespace celldelta {

class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // Closes the descriptor now; a failing close is of no use to anyone here.
  void reset() noexcept;

 private:
  int fd_ = -1;
};

// open(2), tried again while a signal interrupts it.
std::expected<UniqueFd, OsError> openRetrying(const char* path, int flags);

}  // namespace celldelta
