#include "terminal/size_query.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>

#include "terminal/terminal_ioctl.hpp"
#include "terminal/unique_fd.hpp"

namespace celldelta {
namespace {

std::optional<TerminalSize> kernelWindowSize() {
  // Without a controlling terminal, standard output may still be one.
  auto tty = openRetrying("/dev/tty", O_RDONLY | O_CLOEXEC);
  const int fd = tty ? tty->get() : 1;
  winsize size{};
  const long result = directIoctl(fd, kTiocgwinsz, &size);
  if (tty) tty->reset();
  if (result < 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace

std::expected<TerminalSize, OsError> queryTerminalSize() {
  if (auto size = kernelWindowSize()) return *size;
  // Both run even when the first gives nothing; the error number below is
  // then whatever errno holds after the second. A run that had to be cut
  // short ends the query: the same program would only misbehave again.
  const auto cols = tputValue("cols");
  if (!cols) return std::unexpected(OsError{0, cols.error().message});
  const auto rows = tputValue("lines");
  if (!rows) return std::unexpected(OsError{0, rows.error().message});
  if (*cols && *rows) return TerminalSize{**cols, **rows};
  return std::unexpected(OsError{errno});
}

}  // namespace celldelta
