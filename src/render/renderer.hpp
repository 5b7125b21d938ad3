#pragma once
// The native record behind each JavaScript Renderer: the grid size, the
// terminal row on which grid row 0 is drawn, and the frame last drawn.
#include <cstdint>
#include <expected>
#include <string>

#include "render/cell_grid.hpp"

namespace celldelta {

class Renderer {
 public:
  static std::expected<Renderer, FrameAllocationError> create(std::uint16_t width,
                                                             std::uint16_t height);

  std::uint16_t width() const noexcept { return width_; }
  std::uint16_t height() const noexcept { return height_; }
  std::uint16_t rowOffset() const noexcept { return rowOffset_; }

  // Replaces the stored frame by a fresh one of the new size, even when the
  // size is unchanged: resizing is how a caller forces a full redraw. On
  // allocation failure the record stays exactly as it was.
  std::expected<void, FrameAllocationError> resize(std::uint16_t width, std::uint16_t height);

  // Moves where the grid is drawn; what is believed to be on screen stays.
  void setRowOffset(std::uint16_t offset) noexcept { rowOffset_ = offset; }

  CellGrid& previousFrame() noexcept { return previousFrame_; }
  const CellGrid& previousFrame() const noexcept { return previousFrame_; }

  // Scratch storage for the update being encoded, kept from frame to frame so
  // that a large update does not pay for fresh pages every time.
  std::string& updateBuffer() noexcept { return update_; }
  // The same for the UTF-16 form of an update that goes beyond ASCII.
  std::u16string& utf16Buffer() noexcept { return utf16_; }

 private:
  Renderer(CellGrid frame, std::uint16_t width, std::uint16_t height) noexcept
      : previousFrame_(std::move(frame)), width_(width), height_(height) {}

  CellGrid previousFrame_;
  std::string update_;
  std::u16string utf16_;
  std::uint16_t width_;
  std::uint16_t height_;
  std::uint16_t rowOffset_ = 0;
};

}  // namespace celldelta
