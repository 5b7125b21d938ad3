#pragma once
// What a code point word draws, as the compact encoder writes it: controls
// (C0, DEL, C1) and words that are no characters become a space, and so does
// a character the terminal would give no column, or more columns than the
// row has left. The word itself is what gets stored.
#include <cstdint>

#include "render/char_width.hpp"
#include "render/plain_run.hpp"

namespace celldelta {

struct Glyph {
  char32_t ch;
  unsigned columns;
};

inline Glyph glyphOfWord(std::uint32_t cp, std::uint64_t columnsLeft) noexcept {
  if (cp < 0xA0) return {static_cast<char32_t>(static_cast<unsigned char>(plain_run::asciiDrawn(cp))), 1};
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {U' ', 1};
  const unsigned columns = columnCount(static_cast<char32_t>(cp));
  if (columns == 0 || columns > columnsLeft) return {U' ', 1};
  return {static_cast<char32_t>(cp), columns};
}

}  // namespace celldelta
