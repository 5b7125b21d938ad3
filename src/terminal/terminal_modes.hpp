#pragma once
// Entering and leaving interactive use of the terminal: raw input, the
// alternate screen (unless asked to stay on the main one), a hidden cursor
// and, on request, mouse reporting, focus events, bracketed paste and
// keyboard enhancement flags. Raw mode is switched before the first and
// between the sequences, never while the stream is held.
#include <expected>

#include "output/os_error.hpp"
#include "output/output_stream.hpp"
#include "terminal/guard_modes.hpp"
#include "terminal/raw_mode.hpp"

namespace celldelta {

// Where the modes are switched; tests hand in their own pipe and state.
struct TerminalPorts {
  RawModeState& rawMode;
  OutputStream& output;
};

// The process-wide raw-mode state and standard output stream.
TerminalPorts processTerminal() noexcept;

// Raw mode, then the sequences of the modes, flushed before the call
// returns. The first failure stops; when the sequences cannot be written,
// raw mode is left again unless it was on before.
std::expected<void, OsError> enterTerminal(const GuardModes& modes, TerminalPorts ports);

// The way back, as leave() takes it: the reporting modes off and the
// keyboard flags popped (failures ignored), raw mode off, then the screen and
// cursor back. When raw mode cannot be left, the screen and cursor stay and
// that error is the outcome.
std::expected<void, OsError> leaveTerminal(const GuardModes& modes, TerminalPorts ports);

// The same way back with every failure ignored: the screen and cursor come
// back even when raw mode cannot be left.
void restoreTerminalQuietly(const GuardModes& modes, TerminalPorts ports) noexcept;

}  // namespace celldelta
