#pragma once
// Entering and leaving interactive full-screen use of the terminal: raw
// input, the alternate screen, a hidden cursor and, on request, mouse
// reporting and bracketed paste. Raw mode is switched before the first and
// between the sequences, never while the stream is held.
#include <expected>

#include "output/os_error.hpp"
#include "output/output_stream.hpp"
#include "terminal/raw_mode.hpp"

namespace celldelta {

// Where the modes are switched; tests hand in their own pipe and state.
struct TerminalPorts {
  RawModeState& rawMode;
  OutputStream& output;
};

// The process-wide raw-mode state and standard output stream.
TerminalPorts processTerminal() noexcept;

// Raw mode, then the sequences (with mouse, bracketed paste among them),
// flushed before the call returns. The first failure stops; when the sequences cannot be written, raw mode is left
// again unless it was on before.
std::expected<void, OsError> enterTerminal(bool mouse, TerminalPorts ports);

// The way back, as leave() takes it: mouse reporting off (failures ignored),
// raw mode off, then the screen and cursor back. When raw mode cannot be
// left, the screen and cursor stay and that error is the outcome.
std::expected<void, OsError> leaveTerminal(bool mouse, TerminalPorts ports);

// The same way back with every failure ignored: the screen and cursor come
// back even when raw mode cannot be left.
void restoreTerminalQuietly(bool mouse, TerminalPorts ports) noexcept;

}  // namespace celldelta
