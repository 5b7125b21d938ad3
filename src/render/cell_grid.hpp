#pragma once
// The cell array format and the frame a renderer remembers.
//
// A frame is row-major; in the basic layout cell i = y * width + x is two
// 32-bit words: the code point word at 2i and the style word at 2i + 1. The
// rgb layout (cell_style.hpp) has four words per cell, the same two first.
//   code point word: a Unicode scalar value to draw; 0, surrogates and values
//     above WIDE_CONTINUATION are drawn as a space (but stored as given);
//     WIDE_CONTINUATION marks the right half of a double-width character.
//   style word: foreground bits 0-7, background bits 8-15 (255 = terminal
//     default, else a 256-colour palette index), attribute bits 16-23
//     (bold, faint, italic, underline, blink, inverse, hidden, crossed-out);
//     bits 24-31 draw nothing but still make a cell count as changed.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <utility>

namespace celldelta {

inline constexpr std::uint32_t WIDE_CONTINUATION = 0x110000;

// The frame storage for a grid could not be allocated.
struct FrameAllocationError {
  std::uint16_t width;
  std::uint16_t height;
};

// wordsPerCell * width * height words. A fresh grid holds 0xFFFFFFFF in every word, a
// value no frame draws, so every cell of the next frame counts as changed.
class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(CellGrid&& other) noexcept
      : owned_(std::move(other.owned_)), words_(std::exchange(other.words_, {})) {}
  CellGrid& operator=(CellGrid&& other) noexcept {
    owned_ = std::move(other.owned_);
    words_ = std::exchange(other.words_, {});
    return *this;
  }

  // Storage of its own, from the C++ heap.
  static std::expected<CellGrid, FrameAllocationError> fresh(std::uint16_t width,
                                                            std::uint16_t height,
                                                            std::uint32_t wordsPerCell = 2);
  // Storage that someone else owns and keeps alive for as long as the grid
  // is used (memory the host's collector frees with the object that holds
  // the grid); it must be exactly as many words as the grid needs.
  static CellGrid freshIn(std::span<std::uint32_t> storage) noexcept;

  std::span<std::uint32_t> words() noexcept { return words_; }
  std::span<const std::uint32_t> words() const noexcept { return words_; }
  // The bytes this grid owns itself (none for storage lent to it).
  std::size_t ownedBytes() const noexcept { return owned_ ? words_.size_bytes() : 0; }

 private:
  std::unique_ptr<std::uint32_t[]> owned_;
  std::span<std::uint32_t> words_;
};

// How many words a grid needs, or nothing when that many bytes cannot be
// addressed here (a 32-bit target cannot hold the largest grids).
std::expected<std::size_t, FrameAllocationError> frameWords(std::uint16_t width,
                                                            std::uint16_t height,
                                                            std::uint32_t wordsPerCell) noexcept;

// Cells in a width x height grid, as a 64-bit product (never overflows).
constexpr std::uint64_t cellCount(std::uint16_t width, std::uint16_t height) noexcept {
  return std::uint64_t{width} * std::uint64_t{height};
}

}  // namespace celldelta
