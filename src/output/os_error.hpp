#pragma once
// An operating-system error as it travels through the native core: one errno
// number, or (for failures that have no number, such as a write that accepted
// nothing) a fixed message of its own.
#include <string>

namespace celldelta {

struct OsError {
  int number = 0;               // errno value; 0 when the error has none
  const char* message = nullptr;  // used only when number is 0

  // "<system description of number> (os error <number>)", or the message.
  std::string displayText() const;
};

}  // namespace celldelta
