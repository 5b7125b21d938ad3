#include "output/os_error.hpp"

#include <cstring>

namespace celldelta {
namespace {

// strerror_r comes in two forms: GNU's returns the text, which may or may
// not live in the buffer; the XSI form (musl, wasi-libc, the BSDs) returns 0
// and fills the buffer. Overloading on the result takes whichever is there.
[[maybe_unused]] const char* errorText(const char* text, const char*) noexcept { return text; }
[[maybe_unused]] const char* errorText(int failed, const char* buffer) noexcept {
  return failed == 0 ? buffer : "Unknown error";
}

}  // namespace

std::string OsError::displayText() const {
  if (message) return message;
  char buffer[256];
  const char* text = errorText(strerror_r(number, buffer, sizeof buffer), buffer);
  std::string out = text;
  out += " (os error ";
  out += std::to_string(number);
  out += ')';
  return out;
}

}  // namespace celldelta
