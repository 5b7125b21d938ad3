#pragma once
// What one guard switches on, and so what it must switch off again. The
// record keeps this for the life of the guard, and every way back (leave(),
// the finalizer, the restore at exit) leaves exactly what it says.
#include <cstdint>
#include <optional>
#include <string_view>

namespace celldelta {

// How much of the mouse the terminal reports: presses, releases and the
// wheel; also motion with a button held; or every motion.
enum class MouseTracking : std::uint8_t { off, click, drag, motion };

struct GuardModes {
  MouseTracking mouse = MouseTracking::off;
  bool altScreen = true;
  bool bracketedPaste = false;
  bool focusEvents = false;
  // Progressive enhancement flags pushed for the keyboard; 0 pushes nothing.
  std::uint8_t kittyKeyboard = 0;

  // The boolean constructor: mouse reporting and bracketed paste come and go
  // together, on the alternate screen.
  static constexpr GuardModes fromMouseFlag(bool mouse) noexcept {
    return {.mouse = mouse ? MouseTracking::motion : MouseTracking::off, .bracketedPaste = mouse};
  }

  // The options object's own defaults: bracketed paste on, the rest as above.
  static constexpr GuardModes optionDefaults() noexcept { return {.bracketedPaste = true}; }

  friend constexpr bool operator==(const GuardModes&, const GuardModes&) = default;
};

// The names the mouse option takes for each tracking level but off.
std::optional<MouseTracking> mouseTrackingNamed(std::string_view name) noexcept;

}  // namespace celldelta
