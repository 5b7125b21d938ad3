#include "terminal/active_guards.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace celldelta {

std::expected<void, OsError> ActiveGuards::add(const GuardRecord* guard) noexcept {
  std::lock_guard lock(mutex_);
  try {
    entries_.push_back({guard, *guard});
  } catch (const std::bad_alloc&) {
    return std::unexpected(OsError{ENOMEM});
  }
  return {};
}

bool ActiveGuards::remove(const GuardRecord* guard) noexcept {
  std::lock_guard lock(mutex_);
  const auto found = std::ranges::find(entries_, guard, &Entry::key);
  if (found == entries_.end()) return false;
  entries_.erase(found);
  return true;
}

std::optional<GuardRecord> ActiveGuards::takeLast() noexcept {
  std::lock_guard lock(mutex_);
  if (entries_.empty()) return std::nullopt;
  const GuardRecord last = entries_.back().copy;
  entries_.pop_back();
  return last;
}

void restoreRemaining(ActiveGuards& guards, TerminalPorts ports) noexcept {
  // One at a time, so that the list's lock is free while the terminal is
  // being restored.
  while (const auto guard = guards.takeLast()) restoreTerminalQuietly(guard->modes, ports);
}

namespace {

// Node.js runs no finalizer on process.exit() or after an uncaught
// exception; C exit() runs this. Guards of torn-down environments (the event
// loop drained, a worker ended) were finalized and are no longer listed.
void restoreAtExit() noexcept { restoreRemaining(activeGuards(), processTerminal()); }

}  // namespace

ActiveGuards& activeGuards() {
  static ActiveGuards* const guards = [] {
    auto* made = new ActiveGuards();
    // Without the handler only the restore at exit is lost; guards still work.
    (void)std::atexit(restoreAtExit);
    return made;
  }();
  return *guards;
}

}  // namespace celldelta
