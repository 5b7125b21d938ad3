#pragma once
// Where a changed cell stands in the grid, found without a division per cell.
#include <cstdint>

namespace celldelta {

// Grid position of a changed cell. Changes mostly come in reading order close
// to each other, so the row is carried forward and a division is needed only
// after a jump of more than a row.
class Position {
 public:
  explicit Position(std::uint16_t width) : width_(width) {}

  void moveTo(std::uint64_t index) {
    const std::uint64_t ahead = index - rowStart_;
    if (ahead < width_) return;
    if (ahead < 2u * width_) {
      ++row_;
      rowStart_ += width_;
    } else {
      row_ = static_cast<std::uint32_t>(index / width_);
      rowStart_ = std::uint64_t{row_} * width_;
    }
  }
  std::uint32_t row() const { return row_; }
  std::uint64_t rowEnd() const { return rowStart_ + width_; }
  std::uint32_t column(std::uint64_t index) const { return static_cast<std::uint32_t>(index - rowStart_); }

 private:
  std::uint64_t width_;
  std::uint64_t rowStart_ = 0;
  std::uint32_t row_ = 0;
};

}  // namespace celldelta
