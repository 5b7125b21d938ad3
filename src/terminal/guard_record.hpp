#pragma once
// The native state behind one terminal guard.

namespace celldelta {

struct GuardRecord {
  bool active = true;  // until the terminal is restored; never set back
  bool mouse = false;  // mouse reporting and bracketed paste were turned on
};

}  // namespace celldelta
