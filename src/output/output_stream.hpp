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

// What a writer knows about newline bytes (0x0A) in what it hands over. The
// last newline decides where the stream cuts its output into write(2) calls,
// so bytes that may hold one are searched for it; an update made by the frame
// encoder draws every character it writes and can hold none.
enum class Newlines { possible, none };

// Workers write to the one stream from threads of their own; a build for a
// target without threads (WebAssembly) has nobody to keep out.
#if defined(__wasm__) && !defined(_REENTRANT)
struct StreamMutex {
  void lock() noexcept {}
  void unlock() noexcept {}
};
#else
using StreamMutex = std::recursive_mutex;
#endif

class OutputStream {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  explicit OutputStream(int fd) noexcept : fd_(fd) {}
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Each takes the stream's lock by itself.
  std::expected<void, OsError> writeAll(std::string_view data);
  std::expected<void, OsError> flush();

  // writeAll then flush, as one hold of the lock: no other writer's bytes get
  // in between. A failed writeAll is still followed by the flush; the first
  // failure is the result.
  std::expected<void, OsError> writeAllAndFlush(std::string_view data, Newlines newlines);

 private:
  // The parts below run with the lock held. lastNewline is the position of
  // the last newline in data, npos for none.
  std::expected<void, OsError> writeHeld(std::string_view data, std::size_t lastNewline);
  std::expected<void, OsError> store(std::string_view data);
  void append(std::string_view data);  // caller has checked the room
  std::expected<void, OsError> sendBuffer();
  std::expected<void, OsError> sendStraight(std::string_view data);

  int fd_;
  StreamMutex mutex_;  // reentrant: a holder may take it again
  std::size_t fill_ = 0;
  char buffer_[kBufferSize];
};

// The process-wide stream on descriptor 1.
OutputStream& standardOutput();

// Writes bytes whole and flushes them under one hold of the stream's lock.
// True when every byte reached the descriptor (or it is closed, where output
// is discarded by design); a caller that has nothing to do about a failure
// may ignore it.
inline bool writeStdout(OutputStream& stream, std::string_view bytes,
                        Newlines newlines = Newlines::possible) {
  return stream.writeAllAndFlush(bytes, newlines).has_value();
}
inline bool writeStdout(std::string_view bytes, Newlines newlines = Newlines::possible) {
  return writeStdout(standardOutput(), bytes, newlines);
}

}  // namespace celldelta
