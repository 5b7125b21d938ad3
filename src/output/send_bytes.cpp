#include "output/send_bytes.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace celldelta {
namespace {

bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Node.js switches a piped standard output to non-blocking mode, so a full
// pipe answers EAGAIN; sleeping until the reader makes room keeps every byte.
std::expected<void, OsError> waitWritable(int fd) {
  pollfd entry{fd, POLLOUT, 0};
  while (::poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) return std::unexpected(OsError{errno, nullptr});
  }
  // Whatever poll saw (room, hang-up, a closed descriptor), the next write
  // reports it in the usual way.
  return {};
}

}  // namespace

SendOutcome sendBytes(int fd, std::string_view bytes, const char* zeroMessage) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return {done, std::unexpected(OsError{0, zeroMessage})};
    const int err = errno;
    if (err == EINTR) continue;
    // With standard output closed there is nobody to tell: drop silently.
    if (err == EBADF) return {bytes.size(), {}};
    if (wouldBlock(err)) {
      if (auto waited = waitWritable(fd); !waited) return {done, waited};
      continue;
    }
    return {done, std::unexpected(OsError{err, nullptr})};
  }
  return {done, {}};
}

}  // namespace celldelta
