#include "terminal/terminal_modes.hpp"

#include <charconv>
#include <string_view>

#include "terminal/guard_sequences.hpp"

namespace celldelta {
namespace {

using Outcome = std::expected<void, OsError>;

std::string_view mouseOn(MouseTracking level) noexcept {
  switch (level) {
    case MouseTracking::click: return sequences::kMouseClickOn;
    case MouseTracking::drag: return sequences::kMouseDragOn;
    case MouseTracking::motion: return sequences::kMouseOn;
    case MouseTracking::off: break;
  }
  return {};
}

std::string_view mouseOff(MouseTracking level) noexcept {
  switch (level) {
    case MouseTracking::click: return sequences::kMouseClickOff;
    case MouseTracking::drag: return sequences::kMouseDragOff;
    case MouseTracking::motion: return sequences::kMouseOff;
    case MouseTracking::off: break;
  }
  return {};
}

Outcome writeIf(bool wanted, std::string_view bytes, OutputStream& out) {
  if (!wanted || bytes.empty()) return {};
  return out.writeAll(bytes);
}

Outcome pushKeyboardFlags(std::uint8_t flags, OutputStream& out) {
  if (flags == 0) return {};
  char digits[3];
  const auto converted = std::to_chars(digits, digits + sizeof digits, flags);
  if (auto written = out.writeAll(sequences::kKeyboardFlagsPushStart); !written) return written;
  if (auto written = out.writeAll({digits, converted.ptr}); !written) return written;
  return out.writeAll(sequences::kKeyboardFlagsPushEnd);
}

// Everything goes out in one flush: left in the buffer, a mode would wait
// for the next writer, and a paste meanwhile would arrive as typed keys.
Outcome writeScreenEntry(const GuardModes& modes, OutputStream& out) {
  if (auto written = writeIf(modes.altScreen, sequences::kAlternateScreenOn, out); !written) {
    return written;
  }
  if (auto written = out.writeAll(sequences::kCursorHidden); !written) return written;
  // After the screen switch: the terminal keeps one flag stack per screen,
  // and the flags belong on the one the program draws on.
  if (auto pushed = pushKeyboardFlags(modes.kittyKeyboard, out); !pushed) return pushed;
  if (auto written = writeIf(true, mouseOn(modes.mouse), out); !written) return written;
  if (auto written = writeIf(modes.focusEvents, sequences::kFocusEventsOn, out); !written) {
    return written;
  }
  if (auto written = writeIf(modes.bracketedPaste, sequences::kBracketedPasteOn, out); !written) {
    return written;
  }
  return out.flush();
}

bool hasReportingModes(const GuardModes& modes) noexcept {
  return modes.bracketedPaste || modes.focusEvents || modes.mouse != MouseTracking::off ||
         modes.kittyKeyboard != 0;
}

// Nobody is told when these cannot be switched off: leaving goes on. They
// go in the reverse order of entry, the keyboard flags popped while the
// screen they were pushed on is still shown.
void turnReportingOff(const GuardModes& modes, OutputStream& out) noexcept {
  if (!hasReportingModes(modes)) return;
  (void)writeIf(modes.bracketedPaste, sequences::kBracketedPasteOff, out);
  (void)writeIf(modes.focusEvents, sequences::kFocusEventsOff, out);
  (void)writeIf(true, mouseOff(modes.mouse), out);
  (void)writeIf(modes.kittyKeyboard != 0, sequences::kKeyboardFlagsPop, out);
  (void)out.flush();
}

// Leaving the alternate screen restores the pen saved on entry. Without it,
// whatever the program drew last would style the shell's prompt and all that
// follows; the reset goes first, ahead of every other sequence of the way
// out. Its failure is the stream's, and the last writes report that.
void resetPenInline(const GuardModes& modes, OutputStream& out) noexcept {
  (void)writeIf(!modes.altScreen, sequences::kPenDefault, out);
}

Outcome writeScreenExit(const GuardModes& modes, OutputStream& out) {
  if (auto written = writeIf(modes.altScreen, sequences::kAlternateScreenOff, out); !written) {
    return written;
  }
  if (auto written = out.writeAll(sequences::kCursorShown); !written) return written;
  return out.flush();
}

}  // namespace

TerminalPorts processTerminal() noexcept { return {rawModeState(), standardOutput()}; }

Outcome enterTerminal(const GuardModes& modes, TerminalPorts ports) {
  // Raw mode is not counted: when another guard already holds it, it stays
  // for that guard whatever happens here.
  const bool wasRaw = ports.rawMode.isRaw();
  if (auto raw = ports.rawMode.enable(); !raw) return raw;
  if (auto entered = writeScreenEntry(modes, ports.output); !entered) {
    // No guard comes of this entry to leave raw mode later, so it is left
    // now (a failure of that is the lesser news: the write's error is
    // reported). Sequences the stream already took cannot be called back.
    if (!wasRaw) (void)ports.rawMode.disable();
    return entered;
  }
  return {};
}

Outcome leaveTerminal(const GuardModes& modes, TerminalPorts ports) {
  resetPenInline(modes, ports.output);
  turnReportingOff(modes, ports.output);
  if (auto raw = ports.rawMode.disable(); !raw) return raw;
  return writeScreenExit(modes, ports.output);
}

void restoreTerminalQuietly(const GuardModes& modes, TerminalPorts ports) noexcept {
  resetPenInline(modes, ports.output);
  turnReportingOff(modes, ports.output);
  (void)ports.rawMode.disable();
  (void)writeScreenExit(modes, ports.output);
}

}  // namespace celldelta
