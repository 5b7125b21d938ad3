#pragma once
// The fallback source of the terminal size: the number the program "tput"
// prints for a capability name ("cols" or "lines").
#include <cstdint>
#include <optional>
#include <string_view>

namespace celldelta {

// Runs "tput <name>" found through PATH, stdin from /dev/null, and parses
// what it prints on standard output. Exit status and standard error do not
// matter. Nothing when it cannot be run or gives no number.
std::optional<std::uint16_t> tputValue(std::string_view name);

// Every decimal digit anywhere in the text, accumulated modulo 65536; all
// other bytes are skipped. A result of 0 counts as no number.
std::optional<std::uint16_t> parseTputDigits(std::string_view text) noexcept;

}  // namespace celldelta
