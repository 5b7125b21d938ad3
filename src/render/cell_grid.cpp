#include "render/cell_grid.hpp"

#include <cstdint>
#include <cstring>
#include <new>

namespace celldelta {

std::expected<CellGrid, FrameAllocationError> CellGrid::fresh(std::uint16_t width,
                                                              std::uint16_t height,
                                                              std::uint32_t wordsPerCell) {
  CellGrid grid;
  const std::uint64_t cells = cellCount(width, height);
  if (cells == 0) return grid;

  // The largest grid needs 34 GB (69 in the rgb layout); a failed
  // allocation is an answer, not a crash. On a 32-bit target the size is
  // asked in 64 bits first: it would wrap in size_t into a grid far too
  // small.
  const std::uint64_t wanted = cells * wordsPerCell;
  if (wanted > SIZE_MAX / sizeof(std::uint32_t)) return std::unexpected(FrameAllocationError{width, height});
  const auto words = static_cast<std::size_t>(wanted);
  grid.words_.reset(new (std::nothrow) std::uint32_t[words]);
  if (!grid.words_) return std::unexpected(FrameAllocationError{width, height});
  std::memset(grid.words_.get(), 0xFF, words * sizeof(std::uint32_t));
  grid.size_ = words;
  return grid;
}

}  // namespace celldelta
