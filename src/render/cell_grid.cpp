/*
 * Sizes a frame's word array and fills it with 0xFF bytes, in heap storage the grid owns or in
 * storage lent by the caller; a size that cannot be addressed or allocated comes back as an error.
 */
#include "render/cell_grid.hpp"

#include <cstring>
#include <limits>
#include <new>

namespace celldelta {

std::expected<std::size_t, FrameAllocationError> frameWords(std::uint16_t width,
                                                            std::uint16_t height,
                                                            std::uint32_t wordsPerCell) noexcept {
  const std::uint64_t words = cellCount(width, height) * wordsPerCell;
  constexpr std::uint64_t kMaxWords = std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t);
  // With a 32-bit size_t the limit is 1073741823 words, so a 65535 x 65535 basic grid (8589672450
  // words) is refused before the cast could truncate it.
  if (words > kMaxWords) return std::unexpected(FrameAllocationError{width, height});
  return static_cast<std::size_t>(words);
}

std::expected<CellGrid, FrameAllocationError> CellGrid::fresh(std::uint16_t width,
                                                              std::uint16_t height,
                                                              std::uint32_t wordsPerCell) {
  const auto words = frameWords(width, height, wordsPerCell);
  if (!words) return std::unexpected(words.error());
  CellGrid grid;
  // A zero width or height succeeds with an empty span.
  if (*words == 0) return grid;

  // The largest grid needs 34 GB (69 in the rgb layout); a failed
  // allocation is an answer, not a crash.
  grid.owned_.reset(new (std::nothrow) std::uint32_t[*words]);
  if (!grid.owned_) return std::unexpected(FrameAllocationError{width, height});
  grid.words_ = {grid.owned_.get(), *words};
  std::memset(grid.owned_.get(), 0xFF, *words * sizeof(std::uint32_t));
  return grid;
}

// owned_ stays null, so the storage is not freed here and ownedBytes() reports 0.
CellGrid CellGrid::freshIn(std::span<std::uint32_t> storage) noexcept {
  CellGrid grid;
  grid.words_ = storage;
  if (!storage.empty()) std::memset(storage.data(), 0xFF, storage.size_bytes());
  return grid;
}

}  // namespace celldelta
