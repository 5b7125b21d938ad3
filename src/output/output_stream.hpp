#pragma once
// The buffered byte stream on a file descriptor through which every byte the
// module sends to the terminal goes. One process-wide instance on descriptor 1
// (standardOutput()) is created on first use and never destroyed, so that it
// outlives any code that may still write during process exit.
#include <cstddef>
#include <expected>
#include <mutex>
#include <string_view>

#include "output/os_error.hpp"

namespace celldelta {

class OutputStream {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  explicit OutputStream(int fd) noexcept : fd_(fd) {}
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Each takes the stream's lock by itself (reentrant: a holder may call in).
  std::expected<void, OsError> writeAll(std::string_view data);
  std::expected<void, OsError> flush();

  // Holding this keeps other threads' writes out, e.g. across writeAll+flush.
  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }

 private:
  std::expected<void, OsError> store(std::string_view data);
  void append(std::string_view data);  // caller has checked the room
  std::expected<void, OsError> sendBuffer();
  std::expected<void, OsError> sendStraight(std::string_view data);

  int fd_;
  std::recursive_mutex mutex_;
  std::size_t fill_ = 0;
  char buffer_[kBufferSize];
};

// The process-wide stream on descriptor 1.
OutputStream& standardOutput();

// Writes bytes whole and flushes them under one hold of the stream's lock;
// failures are dropped (a frame that cannot be written is simply lost).
void writeStdout(OutputStream& stream, std::string_view bytes);
inline void writeStdout(std::string_view bytes) { writeStdout(standardOutput(), bytes); }

}  // namespace celldelta
