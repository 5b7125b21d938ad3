#include "terminal/raw_mode.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>

#include "terminal/unique_fd.hpp"

namespace celldelta {
namespace {

// Standard input when it is a terminal, else the controlling terminal opened
// for this one operation (closed when the value goes away).
class TerminalDescriptor {
 public:
  static std::expected<TerminalDescriptor, OsError> choose(IoctlFunction ioctl) {
    winsize ignored{};
    if (ioctl(0, kTiocgwinsz, &ignored) >= 0) return TerminalDescriptor(0, UniqueFd());
    auto opened = openRetrying("/dev/tty", O_RDWR | O_CLOEXEC);
    if (!opened) return std::unexpected(opened.error());
    const int fd = opened->get();
    return TerminalDescriptor(fd, std::move(*opened));
  }

  int get() const noexcept { return fd_; }

 private:
  TerminalDescriptor(int fd, UniqueFd owned) noexcept : fd_(fd), owned_(std::move(owned)) {}

  int fd_;
  UniqueFd owned_;
};

}  // namespace

std::expected<void, OsError> RawModeState::enable() {
  std::lock_guard lock(mutex_);
  if (saved_) return {};
  auto terminal = TerminalDescriptor::choose(ioctl_);
  if (!terminal) return std::unexpected(terminal.error());
  auto current = readAttributes(ioctl_, terminal->get());
  if (!current) return std::unexpected(current.error());
  auto installed = writeAttributes(ioctl_, terminal->get(), makeRaw(*current));
  if (!installed) return installed;
  saved_ = *current;
  return {};
}

std::expected<void, OsError> RawModeState::disable() {
  std::lock_guard lock(mutex_);
  if (!saved_) return {};
  auto terminal = TerminalDescriptor::choose(ioctl_);
  if (!terminal) return std::unexpected(terminal.error());
  auto restored = writeAttributes(ioctl_, terminal->get(), *saved_);
  if (!restored) return restored;
  saved_.reset();
  return {};
}

bool RawModeState::isRaw() {
  std::lock_guard lock(mutex_);
  return saved_.has_value();
}

RawModeState& rawModeState() {
  // Never destroyed, so a guard finalised during process exit can still use it.
  static RawModeState* const state = new RawModeState();
  return *state;
}

}  // namespace celldelta
