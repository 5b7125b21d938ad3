#include "terminal/tput_value.hpp"

#include <array>
#include <cerrno>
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

// Reads both pipes to end of file together, so that a child filling one
// while the other is being waited on cannot stall. Standard error is dropped.
bool drain(UniqueFd output, UniqueFd errors, std::string& captured) {
  std::array<pollfd, 2> polled{{{output.get(), POLLIN, 0}, {errors.get(), POLLIN, 0}}};
  char buffer[4096];
  while (polled[0].fd >= 0 || polled[1].fd >= 0) {
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t got = ::read(polled[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) polled[i].fd = -1;  // end of file; closed with its owner
      if (i == 0) captured.append(buffer, static_cast<std::size_t>(got));
    }
  }
  return true;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::optional<std::uint16_t> tputValue(std::string_view name) {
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
  const bool complete = drain(std::move(output->read), std::move(errors->read), captured);
  reap(*pid);
  if (!complete) return std::nullopt;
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
