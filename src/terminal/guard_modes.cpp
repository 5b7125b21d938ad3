/*
 * Matches the mouse option's names exactly, case included; any other string, "off" among them,
 * gives nullopt.
 */
#include "terminal/guard_modes.hpp"

namespace celldelta {

std::optional<MouseTracking> mouseTrackingNamed(std::string_view name) noexcept {
  if (name == "click") return MouseTracking::click;
  if (name == "drag") return MouseTracking::drag;
  if (name == "motion") return MouseTracking::motion;
  return std::nullopt;
}

}  // namespace celldelta
