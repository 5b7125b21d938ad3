/*
 * Reads and installs terminal attributes through whichever request the kernel accepts, and derives
 * the raw settings as a pure edit of a record. Both directions try the newer request on every call
 * and turn to the older one only after particular refusals; other failures go back as positive
 * error numbers. Callers get numeric speeds whichever request answered.
 */
#include "terminal/terminal_attributes.hpp"

#include <cerrno>
#include <optional>

namespace celldelta {
namespace {

// An IoctlFunction returns the negated error number and leaves errno alone, hence the minus signs.
bool wantsOlderRequest(long result) { return result == -ENOTTY || result == -EACCES; }

std::unexpected<OsError> failure(long result) {
  return std::unexpected(OsError{static_cast<int>(-result)});
}

// The fixed speeds that the older record can name, by speed code.
std::optional<std::uint32_t> decodeSpeed(std::uint32_t code) {
  static constexpr std::uint32_t kLow[] = {0,   50,   75,   110,  134,  150,  200,   300,
                                           600, 1200, 1800, 2400, 4800, 9600, 19200, 38400};
  static constexpr std::uint32_t kHigh[] = {57600,   115200,  230400,  460800,  500000,
                                            576000,  921600,  1000000, 1152000, 1500000,
                                            2000000, 2500000, 3000000, 3500000, 4000000};
  if (code < 16) return kLow[code];
  // kBother itself names no speed, so the upper table starts one past it: 0x1001 gives index 0
  // (57600) and 0x100F index 14 (4000000). Codes from 16 to 0x1000 fall through to nullopt.
  if (code > kBother && code <= kCbaud) return kHigh[code - kBother - 1];
  return std::nullopt;
}

std::expected<TermiosRecord, OsError> readOlder(IoctlFunction ioctl, int fd) {
  TermiosRecord record{};
  // The kernel fills only the first 36 bytes: the record without speeds.
  if (long result = ioctl(fd, kTcgets, &record); result < 0) return failure(result);
  const auto output = decodeSpeed(record.c_cflag & kCbaud);
  if (!output) return std::unexpected(OsError{ERANGE});
  const std::uint32_t inputCode = (record.c_cflag & kCibaud) >> kIbaudShift;
  // Input code 0 means "same as output", so it must not be decoded as speed 0.
  const auto input = inputCode == 0 ? output : decodeSpeed(inputCode);
  if (!input) return std::unexpected(OsError{ERANGE});
  record.c_ispeed = *input;
  record.c_ospeed = *output;
  return record;
}

std::expected<void, OsError> writeOlder(IoctlFunction ioctl, int fd, TermiosRecord record) {
  // Checked before sending, because the older record ends before the numeric speed fields and the
  // speed would be lost.
  const bool arbitraryOutput = (record.c_cflag & kCbaud) == kBother;
  const bool arbitraryInput = (record.c_cflag & kCibaud) == kBother << kIbaudShift;
  if (arbitraryOutput || arbitraryInput) return std::unexpected(OsError{ERANGE});
  if (long result = ioctl(fd, kTcsets, &record); result < 0) return failure(result);
  return {};
}

}  // namespace

std::expected<TermiosRecord, OsError> readAttributes(IoctlFunction ioctl, int fd) {
  TermiosRecord record{};
  const long result = ioctl(fd, kTcgets2, &record);
  if (result >= 0) return record;
  if (wantsOlderRequest(result)) return readOlder(ioctl, fd);
  return failure(result);
}

std::expected<void, OsError> writeAttributes(IoctlFunction ioctl, int fd,
                                             const TermiosRecord& record) {
  TermiosRecord copy = record;  // the request takes a non-const pointer
  const long result = ioctl(fd, kTcsets2, &copy);
  if (result >= 0) return {};
  if (wantsOlderRequest(result)) return writeOlder(ioctl, fd, record);
  return failure(result);
}

// Works on its own copy, so the caller still holds the original to restore later. The speed bits
// in c_cflag are left alone.
TermiosRecord makeRaw(TermiosRecord record) noexcept {
  record.c_iflag &= ~std::uint32_t{0x5EB};   // IGNBRK BRKINT PARMRK ISTRIP INLCR IGNCR ICRNL IXON
  record.c_oflag &= ~std::uint32_t{0x1};     // OPOST
  record.c_lflag &= ~std::uint32_t{0x804B};  // ECHO ECHONL ICANON ISIG IEXTEN
  record.c_cflag &= ~std::uint32_t{0x130};   // CSIZE PARENB
  record.c_cflag |= 0x30;                    // CS8
  // With a minimum of one byte and no timer, a blocking read waits for input instead of returning
  // empty.
  record.c_cc[kVmin] = 1;
  record.c_cc[kVtime] = 0;
  return record;
}

}  // namespace celldelta
