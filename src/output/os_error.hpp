#pragma once
// An operating-system error as it travels through the native core: one errno
// number, or (for failures that have no number, such as a write that accepted
// nothing) a fixed message of its own.
#include <string>

namespace celldelta {

struct OsError {
  int number = 0;                 // errno value
  const char* message = nullptr;  // set for the errors that have no number

  // The message when there is one, else "<system description> (os error <number>)".
  std::string displayText() const;
};

}  // namespace celldelta
