#include "terminal/terminal_modes.hpp"

#include "terminal/guard_sequences.hpp"

namespace celldelta {
namespace {

using Outcome = std::expected<void, OsError>;

Outcome writeScreenEntry(bool mouse, OutputStream& out) {
  if (auto written = out.writeAll(sequences::kAlternateScreenOn); !written) return written;
  if (auto written = out.writeAll(sequences::kCursorHidden); !written) return written;
  if (mouse) {
    if (auto written = out.writeAll(sequences::kMouseOn); !written) return written;
    // Flushed with the rest: left in the buffer it would wait for the next
    // writer, and a paste meanwhile would arrive as typed keys.
    if (auto written = out.writeAll(sequences::kBracketedPasteOn); !written) return written;
  }
  return out.flush();
}

// Nobody is told when the mouse cannot be switched off: leaving goes on.
void turnMouseOff(OutputStream& out) noexcept {
  (void)out.writeAll(sequences::kBracketedPasteOff);
  if (out.writeAll(sequences::kMouseOff)) (void)out.flush();
}

Outcome writeScreenExit(OutputStream& out) {
  if (auto written = out.writeAll(sequences::kAlternateScreenOff); !written) return written;
  if (auto written = out.writeAll(sequences::kCursorShown); !written) return written;
  return out.flush();
}

}  // namespace

TerminalPorts processTerminal() noexcept { return {rawModeState(), standardOutput()}; }

Outcome enterTerminal(bool mouse, TerminalPorts ports) {
  // Raw mode is not counted: when another guard already holds it, it stays
  // for that guard whatever happens here.
  const bool wasRaw = ports.rawMode.isRaw();
  if (auto raw = ports.rawMode.enable(); !raw) return raw;
  if (auto entered = writeScreenEntry(mouse, ports.output); !entered) {
    // No guard comes of this entry to leave raw mode later, so it is left
    // now (a failure of that is the lesser news: the write's error is
    // reported). Sequences the stream already took cannot be called back.
    if (!wasRaw) (void)ports.rawMode.disable();
    return entered;
  }
  return {};
}

Outcome leaveTerminal(bool mouse, TerminalPorts ports) {
  if (mouse) turnMouseOff(ports.output);
  if (auto raw = ports.rawMode.disable(); !raw) return raw;
  return writeScreenExit(ports.output);
}

void restoreTerminalQuietly(bool mouse, TerminalPorts ports) noexcept {
  if (mouse) turnMouseOff(ports.output);
  (void)ports.rawMode.disable();
  (void)writeScreenExit(ports.output);
}

}  // namespace celldelta
