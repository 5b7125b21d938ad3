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
//
// U+17D8, the one character of 3 columns, is drawn followed by two spaces
// (most terminals advance it 1 column). On a terminal that advances 3 those
// spaces land after its columns, so it is drawn only where they still fit in
// the row; with 3 or 4 columns left, spaces stand in for all 3 of its columns.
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
  if (columns > 2 && columns + 2 > columnsLeft) return {U' ', columns};
  return {static_cast<char32_t>(cp), columns};
}

}  // namespace celldelta
