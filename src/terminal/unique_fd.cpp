/*
 * Opens, hands over and closes file descriptors, with -1 standing for none held.
 */
#include "terminal/unique_fd.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace celldelta {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor it is meant to keep.
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void UniqueFd::reset() noexcept {
  if (fd_ >= 0) static_cast<void>(::close(fd_));
  // A second reset, or the destructor, then cannot close a number the system has since reused.
  fd_ = -1;
}

std::expected<UniqueFd, OsError> openRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(OsError{errno});
  return UniqueFd(fd);
}

}  // namespace celldelta
