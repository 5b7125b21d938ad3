#pragma once
// The kernel's terminal attribute record and the requests that read and
// install it, with a way back to the older requests for kernels (or
// sandboxes) that refuse the newer ones.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>

#include "output/os_error.hpp"
#include "terminal/terminal_ioctl.hpp"

namespace celldelta {

// Linux termios2. Defined here rather than taken from the kernel headers,
// which cannot be included next to the libc terminal header.
struct TermiosRecord {
  std::uint32_t c_iflag;
  std::uint32_t c_oflag;
  std::uint32_t c_cflag;
  std::uint32_t c_lflag;
  std::uint8_t c_line;
  std::array<std::uint8_t, 19> c_cc;
  std::uint32_t c_ispeed;  // bits per second
  std::uint32_t c_ospeed;  // bits per second

  bool operator==(const TermiosRecord&) const = default;
};
static_assert(sizeof(TermiosRecord) == 44);
static_assert(offsetof(TermiosRecord, c_ispeed) == 36);  // the older record ends here

inline constexpr unsigned long kTcgets2 = 0x802C542A;
inline constexpr unsigned long kTcsets2 = 0x402C542B;
inline constexpr unsigned long kTcgets = 0x5401;
inline constexpr unsigned long kTcsets = 0x5402;

inline constexpr std::uint32_t kCbaud = 0x100F;
inline constexpr std::uint32_t kCibaud = 0x100F0000;
inline constexpr std::uint32_t kBother = 0x1000;
inline constexpr int kIbaudShift = 16;
inline constexpr std::size_t kVtime = 5;
inline constexpr std::size_t kVmin = 6;

// TCGETS2; on ENOTTY or EACCES, TCGETS with the speeds decoded from the
// speed codes (ERANGE when a code names no fixed speed).
std::expected<TermiosRecord, OsError> readAttributes(IoctlFunction ioctl, int fd);

// TCSETS2, taking effect at once; on ENOTTY or EACCES, TCSETS, which cannot
// carry an arbitrary speed (ERANGE, nothing sent).
std::expected<void, OsError> writeAttributes(IoctlFunction ioctl, int fd,
                                             const TermiosRecord& record);

// The changes cfmakeraw makes, plus reads that return after one byte.
TermiosRecord makeRaw(TermiosRecord record) noexcept;

}  // namespace celldelta
