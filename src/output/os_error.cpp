#include "output/os_error.hpp"

#include <cstring>

namespace celldelta {

std::string OsError::displayText() const {
  if (message) return message;
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in buffer.
  const char* text = strerror_r(number, buffer, sizeof buffer);
  std::string out = text;
  out += " (os error ";
  out += std::to_string(number);
  out += ')';
  return out;
}

}  // namespace celldelta
