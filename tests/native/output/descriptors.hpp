#pragma once
// Real descriptors for the output tests: owned pipe ends, ways to read back
// what a stream wrote, and a forked child for cases that change the process.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace celldelta::testing {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// extraFlags: O_DIRECT makes every write(2) a packet of its own, so a reader
// sees exactly how the stream split its output into calls.
inline Pipe makePipe(int extraFlags = 0) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | extraFlags) != 0) return {};
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

inline void setNonBlocking(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

// Fills a pipe until it takes no more; returns the bytes put in.
inline std::string fillPipe(int writeFd) {
  setNonBlocking(writeFd, true);
  std::string filler;
  const std::string chunk(512, '#');
  while (::write(writeFd, chunk.data(), chunk.size()) > 0) filler += chunk;
  while (::write(writeFd, "#", 1) == 1) filler += '#';
  setNonBlocking(writeFd, false);
  return filler;
}

// Blocking: every packet until the write end is closed.
inline std::vector<std::string> readPacketsToEnd(int readFd) {
  std::vector<std::string> packets;
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(readFd, chunk, sizeof chunk);
    if (n > 0) {
      packets.emplace_back(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return packets;
    }
  }
}

// Everything waiting in a packet pipe, one element per write(2) call.
inline std::vector<std::string> takePackets(int readFd) {
  setNonBlocking(readFd, true);
  return readPacketsToEnd(readFd);
}

inline std::string readToEnd(int readFd) {
  std::string out;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(readFd, chunk, sizeof chunk);
    if (n > 0) {
      out.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return out;
    }
  }
}

// Bytes that differ from position to position, with a newline now and then,
// so that a lost, repeated or reordered stretch shows.
inline std::string patternBytes(std::size_t size, unsigned seed = 1) {
  std::string out(size, '\0');
  unsigned state = seed;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    const unsigned pick = (state >> 16) % 97;
    out[i] = pick == 0 ? '\n' : static_cast<char>('!' + pick % 90);
  }
  return out;
}

// Runs body in a forked child and returns what it reported: an empty string
// when all its checks held, otherwise a description of the first that did not.
inline std::string runInChild(const std::function<std::string()>& body) {
  Pipe report = makePipe();
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    report.read.reset();
    const std::string message = body();
    if (!message.empty()) (void)!::write(report.write.get(), message.data(), message.size());
    ::_exit(0);
  }
  report.write.reset();
  std::string message = readToEnd(report.read.get());
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    message += " [child ended with status " + std::to_string(status) + "]";
  }
  return message;
}

}  // namespace celldelta::testing
