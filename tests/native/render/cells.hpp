#pragma once
// Builds cell arrays for the tests from readable cell descriptions.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "render/cell_grid.hpp"

namespace celldelta::test {

inline constexpr std::uint8_t kDefault = 255;
inline constexpr std::uint32_t kBold = 1u << 0;
inline constexpr std::uint32_t kUnderline = 1u << 3;
inline constexpr std::uint32_t kInverse = 1u << 5;

struct Cell {
  std::uint32_t cp;
  std::uint8_t fg = kDefault;
  std::uint8_t bg = kDefault;
  std::uint32_t attributes = 0;
  std::uint32_t high = 0;  // bits 24-31: no output, still part of the cell

  std::uint32_t style() const {
    return std::uint32_t{fg} | std::uint32_t{bg} << 8 | attributes << 16 | high << 24;
  }
};

inline std::vector<std::uint32_t> cells(std::initializer_list<Cell> list) {
  std::vector<std::uint32_t> words;
  for (const Cell& c : list) {
    words.push_back(c.cp);
    words.push_back(c.style());
  }
  return words;
}

}  // namespace celldelta::test
