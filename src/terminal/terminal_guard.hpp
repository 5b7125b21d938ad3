#pragma once
// One stretch of interactive terminal use: started once, and ended once by
// whichever comes first of leaving, collection and process exit.
#include <expected>
#include <memory>

#include "output/os_error.hpp"
#include "terminal/active_guards.hpp"
#include "terminal/guard_record.hpp"
#include "terminal/terminal_modes.hpp"

namespace celldelta {

// Enters interactive mode and lists the new, active record among the guards
// to restore at exit. On failure nothing stays listed; the terminal keeps
// whatever entering had already changed.
std::expected<std::unique_ptr<GuardRecord>, OsError> startGuard(bool mouse, ActiveGuards& guards,
                                                                TerminalPorts ports);

// leave(): the record turns inactive before any output, so that it is left
// at most once even when the way back fails. Does nothing for a record that
// is inactive or was already restored at exit.
std::expected<void, OsError> leaveGuard(GuardRecord& record, ActiveGuards& guards,
                                        TerminalPorts ports);

// The finalizer's leave(), with every failure ignored.
void restoreTerminal(GuardRecord& record, ActiveGuards& guards, TerminalPorts ports) noexcept;

}  // namespace celldelta
