#include "terminal/terminal_guard.hpp"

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

std::expected<void, OsError> startGuard(GuardRecord& record, const GuardModes& modes,
                                        ActiveGuards& guards, TerminalPorts ports) {
  record = GuardRecord{.active = true, .modes = modes};
  // Listed first, so that nothing can fail between entering and listing.
  if (auto listed = guards.add(&record); !listed) {
    record.active = false;
    return std::unexpected(listed.error());
  }
  if (auto entered = enterTerminal(modes, ports); !entered) {
    guards.remove(&record);
    record.active = false;
    return std::unexpected(entered.error());
  }
  return {};
}

std::expected<void, OsError> leaveGuard(GuardRecord& record, ActiveGuards& guards,
                                        TerminalPorts ports) {
  if (!claimRestore(record, guards)) return {};
  return leaveTerminal(record.modes, ports);
}

void restoreTerminal(GuardRecord& record, ActiveGuards& guards, TerminalPorts ports) noexcept {
  if (claimRestore(record, guards)) restoreTerminalQuietly(record.modes, ports);
}

}  // namespace celldelta
