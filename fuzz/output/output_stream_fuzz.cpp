// The buffered output stream under random sequences of writes and flushes,
// against a recording descriptor (a memory file): every byte must come out
// once and in order, and after each operation exactly as many bytes must
// still wait in the buffer as the stream's rules say:
//
// - a write without a newline first sends a finished line waiting in the
//   buffer, then stores the bytes;
// - a write with a newline sends everything up to its last newline (straight
//   when the buffer is empty, else stored and flushed), then stores the rest;
// - storing appends what is shorter than the room left; anything longer first
//   flushes, then is appended when shorter than the buffer, else written
//   straight;
// - a flush, and writeStdout, leave nothing behind.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/output_stream.hpp"

namespace celldelta::fuzz {
namespace {

constexpr std::size_t kBuffer = OutputStream::kBufferSize;

[[noreturn]] void fail(const char* what, std::size_t op) {
  std::fprintf(stderr, "output stream fault after operation %zu: %s\n", op, what);
  std::abort();
}

// The rules above, as bytes left in the buffer.
std::size_t storedAfter(std::size_t fill, std::size_t size) {
  const std::size_t room = kBuffer - fill;
  if (size < room) return fill + size;
  if (size > room) fill = 0;  // flushed first
  return size < kBuffer ? fill + size : 0;
}

std::size_t pendingAfterWrite(std::size_t pending, bool pendingEndsLine, std::string_view data) {
  const std::size_t lastNewline = data.rfind('\n');
  if (lastNewline == std::string_view::npos) {
    if (pending > 0 && pendingEndsLine) pending = 0;
    return storedAfter(pending, data.size());
  }
  // The head goes out either way; only the tail can stay.
  return storedAfter(0, data.size() - lastNewline - 1);
}

// A memory file standing for the terminal, and what should have reached it.
class Recorder {
 public:
  Recorder() : fd_(::memfd_create("celldelta-fuzz-output", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
  }
  ~Recorder() { ::close(fd_); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  int fd() const { return fd_; }
  void expect(std::string_view bytes) { sent_.append(bytes); }
  std::size_t sent() const { return sent_.size(); }
  bool lastSentIsNewline() const { return !sent_.empty() && sent_.back() == '\n'; }

  // The bytes that reached the file; those new since the last look are
  // compared with what was sent.
  std::size_t arrived(std::size_t op) {
    struct stat status{};
    if (::fstat(fd_, &status) != 0) std::abort();
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > sent_.size()) fail("more bytes reached the descriptor than were written", op);
    std::string fresh(size - checked_, '\0');
    if (!fresh.empty() && ::pread(fd_, fresh.data(), fresh.size(), static_cast<off_t>(checked_)) !=
                              static_cast<ssize_t>(fresh.size())) {
      std::abort();
    }
    if (std::string_view(sent_).substr(checked_, fresh.size()) != fresh) {
      fail("bytes reached the descriptor out of order or changed", op);
    }
    checked_ = size;
    return size;
  }

 private:
  int fd_;
  std::string sent_;
  std::size_t checked_ = 0;
};

}  // namespace
}  // namespace celldelta::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace celldelta;
  using namespace celldelta::fuzz;
  FuzzedDataProvider in(data, size);
  Recorder recorder;
  OutputStream stream(recorder.fd());
  std::size_t pending = 0;
  std::uint8_t counter = 0;
  for (std::size_t op = 0; in.remaining_bytes() > 0 && op < 256; ++op) {
    const auto kind = in.ConsumeIntegral<std::uint8_t>();
    std::string bytes;
    switch (kind % 4) {
      case 0:  // a few bytes of the input, newlines and all
        bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 64));
        break;
      case 1: {  // a run around the buffer's size, each byte telling where it belongs
        bytes.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3 * kBuffer));
        for (char& byte : bytes) {
          byte = static_cast<char>('A' + counter++ % 26);
        }
        if (!bytes.empty() && (kind & 0x10)) {
          bytes[in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1)] = '\n';
        }
        break;
      }
      case 2:
        if (!stream.flush()) fail("a flush into a memory file failed", op);
        pending = 0;
        break;
      default:
        bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 2 * kBuffer));
        writeStdout(stream, bytes);
        recorder.expect(bytes);
        pending = 0;
        bytes.clear();
        break;
    }
    if (kind % 4 <= 1) {
      const bool endsLine = recorder.lastSentIsNewline();
      if (!stream.writeAll(bytes)) fail("a write into a memory file failed", op);
      recorder.expect(bytes);
      pending = pendingAfterWrite(pending, endsLine, bytes);
    }
    if (pending > kBuffer) fail("the buffer would hold more than it has room for", op);
    if (recorder.sent() - recorder.arrived(op) != pending) {
      fail("the bytes waiting in the buffer are not what the rules leave there", op);
    }
  }
  if (!stream.flush() || recorder.arrived(~std::size_t{0}) != recorder.sent()) {
    fail("the final flush did not bring out every byte", ~std::size_t{0});
  }
  return 0;
}
