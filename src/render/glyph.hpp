#pragma once
// What a code point word draws, by the rules every encoder shares.
//
// A cell's contents can neither steer the terminal nor make it lose its
// place: control characters (C0, DEL, C1) are drawn as a space, and so are the
// words that are no characters (0, surrogates, beyond U+10FFFF). A space also
// stands in for a character the terminal would give no column (a combining
// mark in a cell of its own leaves the rest of the row one column to the
// left) or more columns than the row has left (a wide character in the last
// column wraps, and in the bottom-right cell scrolls the screen). What gets
// stored is always the word itself.
#include <cstdint>

#include "render/char_width.hpp"
#include "render/plain_run.hpp"

namespace celldelta {

struct Glyph {
  char32_t ch;
  unsigned columns;
};

inline Glyph glyphOf(std::uint32_t cp, std::uint64_t columnsLeft) {
  if (cp < 0xA0) return {static_cast<char32_t>(static_cast<unsigned char>(plain_run::asciiDrawn(cp))), 1};
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {U' ', 1};
  const unsigned columns = columnCount(static_cast<char32_t>(cp));
  if (columns == 0 || columns > columnsLeft) return {U' ', 1};
  return {static_cast<char32_t>(cp), columns};
}

}  // namespace celldelta
