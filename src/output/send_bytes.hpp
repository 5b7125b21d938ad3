#pragma once
// The one place that calls write(2): pushes bytes into a descriptor until all
// are taken or a failure stops it, and says how many the descriptor took.
#include <cstddef>
#include <expected>
#include <string_view>

#include "output/os_error.hpp"

namespace celldelta {

struct SendOutcome {
  std::size_t written = 0;  // bytes taken, counted from the front
  std::expected<void, OsError> status;
};

// zeroMessage is the failure reported when write(2) accepts nothing at all.
// A closed descriptor (EBADF) counts every byte as written and does not fail;
// a descriptor in non-blocking mode is waited on rather than given up on.
SendOutcome sendBytes(int fd, std::string_view bytes, const char* zeroMessage);

}  // namespace celldelta
