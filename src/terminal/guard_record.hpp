#pragma once
// The native state behind one terminal guard.
#include "terminal/guard_modes.hpp"

namespace celldelta {

struct GuardRecord {
  bool active = true;  // until the terminal is restored; never set back
  GuardModes modes;    // what was entered, so what every way back leaves
};

}  // namespace celldelta
