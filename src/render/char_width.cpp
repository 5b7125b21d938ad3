#include "render/char_width.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace celldelta {
namespace {

// Defines kBlockShift, kTableLimit, kBlockIndex and kBlockWidths; made by
// scripts/gen-width-table.js, which describes the layout.
#include "render/char_width_table.inc"

constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
constexpr std::size_t kWidthsPerByte = 4;
constexpr std::size_t kBytesPerBlock = kBlockSize / kWidthsPerByte;
constexpr std::size_t kDistinctBlocks = kBlockWidths.size() / kBytesPerBlock;

// A regenerated table that breaks the layout fails here, not at run time.
static_assert(kBlockSize % kWidthsPerByte == 0);
static_assert(kTableLimit <= 0x110000 && kTableLimit % kBlockSize == 0);
static_assert(kBlockIndex.size() == kTableLimit / kBlockSize);
static_assert(kBlockWidths.size() == kDistinctBlocks * kBytesPerBlock);
static_assert(std::ranges::all_of(kBlockIndex, [](std::uint8_t b) { return b < kDistinctBlocks; }));

}  // namespace

unsigned columnCount(char32_t ch) noexcept {
  // Every code point past the table (the private-use planes, and the values
  // beyond U+10FFFF that are no characters at all) takes one column.
  if (ch >= kTableLimit) return 1;
  const std::size_t block = kBlockIndex[ch >> kBlockShift];
  const std::size_t offset = ch & (kBlockSize - 1);
  const unsigned packed = kBlockWidths[block * kBytesPerBlock + offset / kWidthsPerByte];
  return (packed >> (offset % kWidthsPerByte * 2)) & 3U;
}

}  // namespace celldelta
