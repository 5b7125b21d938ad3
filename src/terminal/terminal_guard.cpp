#include "terminal/terminal_guard.hpp"

#include <cerrno>
#include <new>

namespace celldelta {
namespace {

// True when the caller now owns the restoring of the record.
bool claimRestore(GuardRecord& record, ActiveGuards& guards) noexcept {
  if (!record.active) return false;
  record.active = false;
  // Not listed any more: restored at exit on another thread meanwhile.
  return guards.remove(&record);
}

}  // namespace

std::expected<std::unique_ptr<GuardRecord>, OsError> startGuard(bool mouse, ActiveGuards& guards,
                                                                TerminalPorts ports) {
  auto* made = new (std::nothrow) GuardRecord{.active = true, .mouse = mouse};
  if (made == nullptr) return std::unexpected(OsError{ENOMEM});
  std::unique_ptr<GuardRecord> record(made);
  // Listed first, so that nothing can fail between entering and listing.
  if (auto listed = guards.add(record.get()); !listed) return std::unexpected(listed.error());
  if (auto entered = enterTerminal(mouse, ports); !entered) {
    guards.remove(record.get());
    return std::unexpected(entered.error());
  }
  return record;
}

std::expected<void, OsError> leaveGuard(GuardRecord& record, ActiveGuards& guards,
                                        TerminalPorts ports) {
  if (!claimRestore(record, guards)) return {};
  return leaveTerminal(record.mouse, ports);
}

void restoreTerminal(GuardRecord& record, ActiveGuards& guards, TerminalPorts ports) noexcept {
  if (claimRestore(record, guards)) restoreTerminalQuietly(record.mouse, ports);
}

}  // namespace celldelta
