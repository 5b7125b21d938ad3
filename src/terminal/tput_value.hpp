#pragma once
// The fallback source of the terminal size: the number the program "tput"
// prints for a capability name ("cols" or "lines").
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace celldelta {

// A number needs a few bytes and a moment; whatever tput is first on PATH
// gets this much room and time before it is killed, so that a broken or
// hostile one can neither grow memory nor hang the caller.
inline constexpr std::size_t kTputOutputLimit = 4096;
inline constexpr std::chrono::milliseconds kTputTimeLimit{1000};

// Why a run of tput was cut short. The message is fixed text.
struct TputFault {
  const char* message;
};

inline constexpr TputFault kTputTooMuchOutput{
    "Cannot tell the terminal size: tput printed more than 4096 bytes"};
inline constexpr TputFault kTputTooSlow{
    "Cannot tell the terminal size: tput did not finish within a second"};

// Runs "tput <name>" found through PATH, stdin from /dev/null, and parses
// what it prints on standard output. Exit status and standard error do not
// matter. Nothing when it cannot be run or gives no number; a fault when it
// prints more than the limit or is still running at the time limit (the
// child is then killed and reaped).
std::expected<std::optional<std::uint16_t>, TputFault> tputValue(std::string_view name);

// Every decimal digit anywhere in the text, accumulated modulo 65536; all
// other bytes are skipped. A result of 0 counts as no number.
std::optional<std::uint16_t> parseTputDigits(std::string_view text) noexcept;

}  // namespace celldelta
