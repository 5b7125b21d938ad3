#include "terminal/terminal_ioctl.hpp"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace celldelta {

long directIoctl(int fd, unsigned long request, void* arg) noexcept {
  // The libc wrapper reports through errno; callers must not see it change.
  const int callerErrno = errno;
  long result = ::syscall(SYS_ioctl, fd, request, arg);
  if (result == -1) result = -errno;
  errno = callerErrno;
  return result;
}

}  // namespace celldelta
