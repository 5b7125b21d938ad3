#include "output/output_stream.hpp"

#include <cstring>

#include "output/send_bytes.hpp"

namespace celldelta {
namespace {

constexpr const char* kFlushWroteNothing = "failed to write the buffered data";
constexpr const char* kStraightWroteNothing = "failed to write whole buffer";

}  // namespace

std::expected<void, OsError> OutputStream::writeAll(std::string_view data) {
  const auto guard = lock();
  // memrchr is vectorised; a frame of several hundred kilobytes is searched
  // here on every write.
  const void* found = data.empty() ? nullptr : ::memrchr(data.data(), '\n', data.size());
  if (found == nullptr) {
    // A finished line waiting in the buffer goes out before more text joins it.
    if (fill_ > 0 && buffer_[fill_ - 1] == '\n') {
      if (auto sent = sendBuffer(); !sent) return sent;
    }
    return store(data);
  }
  const auto headSize = static_cast<std::size_t>(static_cast<const char*>(found) - data.data()) + 1;
  const std::string_view head = data.substr(0, headSize);
  const std::string_view tail = data.substr(headSize);
  if (fill_ == 0) {
    if (auto sent = sendStraight(head); !sent) return sent;
  } else {
    if (auto stored = store(head); !stored) return stored;
    if (auto sent = sendBuffer(); !sent) return sent;
  }
  return store(tail);
}

std::expected<void, OsError> OutputStream::flush() {
  const auto guard = lock();
  return sendBuffer();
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

void writeStdout(OutputStream& stream, std::string_view bytes) {
  const auto guard = stream.lock();
  // A frame that cannot be written is lost; the caller has nobody to tell.
  (void)stream.writeAll(bytes);
  (void)stream.flush();
}

}  // namespace celldelta
