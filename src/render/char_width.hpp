#pragma once
// Terminal columns a character takes standing alone: East Asian Wide and
// Fullwidth characters 2, U+17D8 3, zero-width characters (non-spacing and
// enclosing marks, format characters, the Hangul medial vowels and final
// consonants, the variation selectors) 0, everything else 1. The encoder
// draws a zero-width character as a space of one column. Callers handle code
// points below U+00A0 themselves; the table answers for any scalar value.
#include <cstdint>

namespace celldelta {

unsigned columnCount(char32_t ch) noexcept;

}  // namespace celldelta
