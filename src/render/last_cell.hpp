#pragma once
// A Windows console wraps as soon as a character lands in the last column,
// and in the bottom row that scrolls the whole screen up a line, where
// xterm-like terminals keep the wrap pending until the next character. An
// update that writes into the grid's bottom-right cell is therefore sent
// with autowrap off (DECAWM, "\e[?7l" ... "\e[?7h"): the cell is drawn in
// place and nothing scrolls. The renderer does not know the terminal's size,
// so the grid's corner stands for the terminal's: where the grid ends short
// of the right margin or the bottom row, the two sequences change nothing.
//
// Autowrap stays off for the whole update rather than around the one cell:
// the bytes are the same, and no encoder relies on wrapping (every row is
// reached by a cursor move, and the position after the last column counts as
// unknown).
#include <cstdint>
#include <cstring>
#include <string_view>

namespace celldelta::last_cell {

inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";

// Whether drawing `next` over `stored` (frames of width x height cells,
// wordsPerCell words each) may write into the grid's bottom-right cell. Any
// change in the last row may: a changed cell draws up to five columns
// (U+17D8 counts 3 and is followed by two spaces, glyph.hpp), and a cluster
// that a terminal may draw wider than counted has the cells it may cover
// drawn again, unchanged or not, which can reach the end of the row.
inline bool mayBeWritten(const std::uint32_t* next, const std::uint32_t* stored, std::uint32_t width,
                         std::uint32_t height, std::uint32_t wordsPerCell) {
  if (width == 0 || height == 0) return false;
  const std::uint64_t first = std::uint64_t{height - 1} * width;
  const std::size_t at = static_cast<std::size_t>(first * wordsPerCell);
  return std::memcmp(next + at, stored + at, std::size_t{width} * wordsPerCell * sizeof(std::uint32_t)) != 0;
}

}  // namespace celldelta::last_cell
