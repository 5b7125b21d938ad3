#pragma once
// The guards whose terminal is still to be restored, so that a process that
// ends without collecting them (process.exit(), an uncaught exception) still
// gives the terminal back. Whoever takes a guard out restores it, so no
// guard is restored twice. The lock is held only inside these calls, never
// together with the output stream's or raw mode's.
#include <expected>
#include <mutex>
#include <optional>
#include <vector>

#include "output/os_error.hpp"
#include "terminal/guard_record.hpp"
#include "terminal/terminal_modes.hpp"

namespace celldelta {

class ActiveGuards {
 public:
  ActiveGuards() = default;
  ActiveGuards(const ActiveGuards&) = delete;
  ActiveGuards& operator=(const ActiveGuards&) = delete;

  // The record is only a key here and is never read through, so a record
  // freed on another thread meanwhile does no harm. Fails (ENOMEM) only
  // when the entry finds no memory.
  std::expected<void, OsError> add(const GuardRecord* guard) noexcept;

  // True when the guard was still listed: the caller is the one to restore it.
  bool remove(const GuardRecord* guard) noexcept;

  // The guard added last of those listed, taken out (a copy: the record
  // itself may be gone by the time the caller restores).
  std::optional<GuardRecord> takeLast() noexcept;

 private:
  struct Entry {
    const GuardRecord* key;
    GuardRecord copy;
  };

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Restores every guard still listed, the latest first, ignoring failures.
void restoreRemaining(ActiveGuards& guards, TerminalPorts ports) noexcept;

// The process-wide list. Its first use arranges that the guards still listed
// when the process exits are restored then (atexit); it is never destroyed,
// so it outlives that moment, as the output stream and raw mode do.
ActiveGuards& activeGuards();

}  // namespace celldelta
