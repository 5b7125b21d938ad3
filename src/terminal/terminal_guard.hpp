#pragma once
// One stretch of interactive terminal use: started once, and ended once by
// whichever comes first of leaving, collection and process exit.
#include <expected>

#include "output/os_error.hpp"
#include "terminal/active_guards.hpp"
#include "terminal/guard_record.hpp"
#include "terminal/terminal_modes.hpp"

namespace celldelta {

// Makes the record active, lists it among the guards to restore at exit and
// enters interactive mode with the modes asked for. The record must already be where it will live
// (attached to its object), so that a guard that entered always has an owner
// to leave it. On failure the record is inactive and unlisted, and the
// terminal is as entering found it, but for bytes the stream already took.
std::expected<void, OsError> startGuard(GuardRecord& record, const GuardModes& modes,
                                        ActiveGuards& guards, TerminalPorts ports);

// leave(): the record turns inactive before any output, so that it is left
// at most once even when the way back fails. Does nothing for a record that
// is inactive or was already restored at exit.
std::expected<void, OsError> leaveGuard(GuardRecord& record, ActiveGuards& guards,
                                        TerminalPorts ports);

// The finalizer's leave(), with every failure ignored.
void restoreTerminal(GuardRecord& record, ActiveGuards& guards, TerminalPorts ports) noexcept;

}  // namespace celldelta
