#include "terminal/tput_value.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "terminal/unique_fd.hpp"

extern char** environ;

namespace celldelta {
namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Moves a descriptor off 0-2, where the child's dup2 steps could clobber it
// (possible only when the process runs with a standard stream closed).
bool liftAboveStandardStreams(UniqueFd& fd) {
  if (fd.get() > 2) return true;
  const int lifted = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (lifted < 0) return false;
  fd = UniqueFd(lifted);
  return true;
}

// Close-on-exec on both ends: only the dup2 copies reach the child.
std::optional<Pipe> makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  Pipe pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
  if (!liftAboveStandardStreams(pipe.read) || !liftAboveStandardStreams(pipe.write)) {
    return std::nullopt;
  }
  return pipe;
}

class FileActions {
 public:
  FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  bool dup2(int fd, int target) {
    ok_ = ok_ && ::posix_spawn_file_actions_adddup2(&actions_, fd, target) == 0;
    return ok_;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

// Starts tput with its three standard streams wired; the pid, or nothing.
std::optional<pid_t> spawnTput(std::string_view name, int input, int output, int errors) {
  FileActions actions;
  if (!actions.dup2(input, 0) || !actions.dup2(output, 1) || !actions.dup2(errors, 2)) {
    return std::nullopt;
  }
  std::string program = "tput";
  std::string argument(name);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid;
  if (::posix_spawnp(&pid, "tput", actions.get(), nullptr, argv, environ) != 0) {
    return std::nullopt;
  }
  return pid;
}

using Clock = std::chrono::steady_clock;

// What poll may wait, in whole milliseconds rounded up; 0 once it has passed.
int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

enum class Drained { complete, failed, tooMuchOutput, tooSlow };

// Reads both pipes to end of file together, so that a child filling one
// while the other is being waited on cannot stall. Standard error is dropped
// as it comes; standard output stops being read past the limit.
Drained drain(UniqueFd output, UniqueFd errors, std::string& captured,
              Clock::time_point deadline) {
  std::array<pollfd, 2> polled{{{output.get(), POLLIN, 0}, {errors.get(), POLLIN, 0}}};
  char buffer[4096];
  while (polled[0].fd >= 0 || polled[1].fd >= 0) {
    // A child that never stops writing keeps poll answering at once.
    if (Clock::now() >= deadline) return Drained::tooSlow;
    const int ready = ::poll(polled.data(), polled.size(), millisecondsLeft(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Drained::failed;
    }
    if (ready == 0) return Drained::tooSlow;
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t got = ::read(polled[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Drained::failed;
      if (got == 0) polled[i].fd = -1;  // end of file; closed with its owner
      if (i != 0) continue;
      captured.append(buffer, static_cast<std::size_t>(got));
      if (captured.size() > kTputOutputLimit) return Drained::tooMuchOutput;
    }
  }
  return Drained::complete;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void killAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  reap(pid);
}

// A child may close its output and go on running; it gets until the
// deadline to end. True when it ended by itself.
bool reapBy(pid_t pid, Clock::time_point deadline) {
  constexpr timespec kPause{0, 1'000'000};
  for (;;) {
    const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return true;
    if (Clock::now() >= deadline) break;
    ::nanosleep(&kPause, nullptr);
  }
  killAndReap(pid);
  return false;
}

}  // namespace

std::expected<std::optional<std::uint16_t>, TputFault> tputValue(std::string_view name) {
  const Clock::time_point deadline = Clock::now() + kTputTimeLimit;
  auto input = openRetrying("/dev/null", O_RDONLY | O_CLOEXEC);
  if (!input || !liftAboveStandardStreams(*input)) return std::nullopt;
  auto output = makePipe();
  auto errors = makePipe();
  if (!output || !errors) return std::nullopt;
  const auto pid = spawnTput(name, input->get(), output->write.get(), errors->write.get());
  if (!pid) return std::nullopt;
  // Our copies of the write ends must go, or end of file never comes.
  input->reset();
  output->write.reset();
  errors->write.reset();
  std::string captured;
  switch (drain(std::move(output->read), std::move(errors->read), captured, deadline)) {
    case Drained::complete:
      break;
    case Drained::failed:
      reap(*pid);
      return std::nullopt;
    case Drained::tooMuchOutput:
      killAndReap(*pid);
      return std::unexpected(kTputTooMuchOutput);
    case Drained::tooSlow:
      killAndReap(*pid);
      return std::unexpected(kTputTooSlow);
  }
  if (!reapBy(*pid, deadline)) return std::unexpected(kTputTooSlow);
  return parseTputDigits(captured);
}

std::optional<std::uint16_t> parseTputDigits(std::string_view text) noexcept {
  std::uint16_t value = 0;
  for (const char byte : text) {
    if (byte < '0' || byte > '9') continue;
    value = static_cast<std::uint16_t>(value * 10 + (byte - '0'));  // wraps modulo 65536
  }
  if (value == 0) return std::nullopt;
  return value;
}

}  // namespace celldelta
