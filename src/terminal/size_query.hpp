#pragma once
// How many columns and rows the terminal has: asked of the kernel first, and
// of the external program "tput" when the kernel cannot tell.
#include <cstdint>
#include <expected>

#include "output/os_error.hpp"
#include "terminal/tput_value.hpp"

namespace celldelta {

struct TerminalSize {
  std::uint16_t cols;
  std::uint16_t rows;

  bool operator==(const TerminalSize&) const = default;
};

// The window size of the controlling terminal (else of standard output's
// terminal), exactly as the kernel reports it, zero included. When the kernel
// request fails, both tput runs decide; if either gives nothing the error
// carries whatever errno the thread holds by then, and a run cut short for
// its output or its time fails with that fault's message. Keeps no state.
std::expected<TerminalSize, OsError> queryTerminalSize();

}  // namespace celldelta
