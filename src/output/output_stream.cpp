#include "output/output_stream.hpp"

#include <cstring>

#include "output/send_bytes.hpp"

namespace celldelta {
namespace {

constexpr const char* kFlushWroteNothing = "failed to write the buffered data";
constexpr const char* kStraightWroteNothing = "failed to write whole buffer";
constexpr std::size_t kNoNewline = std::string_view::npos;

// The position of the last newline in data, or kNoNewline. memrchr is
// vectorised and stops at the last newline, but text without one is read
// whole.
std::size_t lastNewlineIn(std::string_view data) {
  if (data.empty()) return kNoNewline;
  const void* found = ::memrchr(data.data(), '\n', data.size());
  return found == nullptr ? kNoNewline
                          : static_cast<std::size_t>(static_cast<const char*>(found) - data.data());
}

}  // namespace

std::expected<void, OsError> OutputStream::writeAll(std::string_view data) {
  const std::lock_guard guard(mutex_);
  return writeHeld(data, lastNewlineIn(data));
}

std::expected<void, OsError> OutputStream::flush() {
  const std::lock_guard guard(mutex_);
  return sendBuffer();
}

std::expected<void, OsError> OutputStream::writeAllAndFlush(std::string_view data,
                                                            Newlines newlines) {
  const std::lock_guard guard(mutex_);
  const std::size_t lastNewline = newlines == Newlines::none ? kNoNewline : lastNewlineIn(data);
  auto written = writeHeld(data, lastNewline);
  auto flushed = sendBuffer();
  return written ? flushed : written;
}

// Bytes up to the last newline are a finished line and go out now; the rest
// waits in the buffer for more text, as long as it fits.
std::expected<void, OsError> OutputStream::writeHeld(std::string_view data, std::size_t lastNewline) {
  if (lastNewline == kNoNewline) {
    // A finished line waiting in the buffer goes out before more text joins it.
    if (fill_ > 0 && buffer_[fill_ - 1] == '\n') {
      if (auto sent = sendBuffer(); !sent) return sent;
    }
    return store(data);
  }
  const std::string_view head = data.substr(0, lastNewline + 1);
  const std::string_view tail = data.substr(lastNewline + 1);
  if (fill_ == 0) {
    if (auto sent = sendStraight(head); !sent) return sent;
  } else {
    if (auto stored = store(head); !stored) return stored;
    if (auto sent = sendBuffer(); !sent) return sent;
  }
  return store(tail);
}

std::expected<void, OsError> OutputStream::store(std::string_view data) {
  const std::size_t room = kBufferSize - fill_;
  if (data.size() > room) {
    if (auto sent = sendBuffer(); !sent) return sent;
  } else if (data.size() < room) {
    append(data);
    return {};
  }
  if (data.size() < kBufferSize) {
    append(data);
    return {};
  }
  return sendStraight(data);
}

void OutputStream::append(std::string_view data) {
  // memcpy must not see the null pointer an empty view may carry.
  if (data.empty()) return;
  std::memcpy(buffer_ + fill_, data.data(), data.size());
  fill_ += data.size();
}

std::expected<void, OsError> OutputStream::sendBuffer() {
  const SendOutcome outcome = sendBytes(fd_, {buffer_, fill_}, kFlushWroteNothing);
  // What the descriptor took is gone; the rest leads the next flush.
  std::memmove(buffer_, buffer_ + outcome.written, fill_ - outcome.written);
  fill_ -= outcome.written;
  return outcome.status;
}

std::expected<void, OsError> OutputStream::sendStraight(std::string_view data) {
  return sendBytes(fd_, data, kStraightWroteNothing).status;
}

OutputStream& standardOutput() {
  // Never destroyed: code running during process exit may still write.
  static OutputStream* const stream = new OutputStream(1);
  return *stream;
}

}  // namespace celldelta
