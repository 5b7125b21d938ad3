#pragma once
// Terminal column count of a character standing alone, as the frame encoder
// uses it: East Asian Wide and Fullwidth characters take 2 columns, U+17D8
// takes 3, and everything else (zero-width characters included, which the
// encoder raises to 1) takes 1. Callers handle code points below U+00A0
// themselves; the table answers for any scalar value.
#include <cstdint>

namespace celldelta {

unsigned columnCount(char32_t ch) noexcept;

}  // namespace celldelta
