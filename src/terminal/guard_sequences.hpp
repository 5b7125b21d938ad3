#pragma once
// The xterm private modes and keyboard stack entries a terminal guard
// switches, byte for byte.
#include <string_view>

namespace celldelta::sequences {

inline constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";
inline constexpr std::string_view kAlternateScreenOff = "\x1b[?1049l";
inline constexpr std::string_view kCursorHidden = "\x1b[?25l";
inline constexpr std::string_view kCursorShown = "\x1b[?25h";
// Press and release, motion with a button held, all motion, and both forms
// of extended coordinates (1015, SGR 1006).
inline constexpr std::string_view kMouseOn =
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h";
// The same modes reset in the reverse order.
inline constexpr std::string_view kMouseOff =
    "\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// The lower tracking levels are the same sequence without the modes above
// them: a terminal that lacks a level still reports what it can, and the
// encodings are those of the full sequence.
inline constexpr std::string_view kMouseDragOn = "\x1b[?1000h\x1b[?1002h\x1b[?1015h\x1b[?1006h";
inline constexpr std::string_view kMouseDragOff = "\x1b[?1006l\x1b[?1015l\x1b[?1002l\x1b[?1000l";
inline constexpr std::string_view kMouseClickOn = "\x1b[?1000h\x1b[?1015h\x1b[?1006h";
inline constexpr std::string_view kMouseClickOff = "\x1b[?1006l\x1b[?1015l\x1b[?1000l";
inline constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
inline constexpr std::string_view kFocusEventsOn = "\x1b[?1004h";
inline constexpr std::string_view kFocusEventsOff = "\x1b[?1004l";
// Keyboard enhancement flags: pushed as "\x1b[>" flags "u", popped by one
// entry. The terminal keeps one stack per screen.
inline constexpr std::string_view kKeyboardFlagsPushStart = "\x1b[>";
inline constexpr std::string_view kKeyboardFlagsPushEnd = "u";
inline constexpr std::string_view kKeyboardFlagsPop = "\x1b[<u";

// Every SGR attribute and colour back to the terminal's default.
inline constexpr std::string_view kPenDefault = "\x1b[0m";

static_assert(kMouseOn.size() == 40 && kMouseOff.size() == 40);

}  // namespace celldelta::sequences
