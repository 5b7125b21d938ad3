#pragma once
// Terminal requests go straight to the kernel: the caller gets the kernel's
// answer as a value and the thread's errno is left as it was.

namespace celldelta {

// Result of the system call, or the negated errno on failure.
using IoctlFunction = long (*)(int fd, unsigned long request, void* arg);

// ioctl(2) issued as a direct system call; never retried.
long directIoctl(int fd, unsigned long request, void* arg) noexcept;

inline constexpr unsigned long kTiocgwinsz = 0x5413;

}  // namespace celldelta
