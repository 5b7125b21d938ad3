#include "render/renderer.hpp"

namespace celldelta {

std::expected<Renderer, FrameAllocationError> Renderer::create(std::uint16_t width,
                                                               std::uint16_t height) {
  auto frame = CellGrid::fresh(width, height);
  if (!frame) return std::unexpected(frame.error());
  return Renderer(std::move(*frame), width, height);
}

std::expected<void, FrameAllocationError> Renderer::resize(std::uint16_t width,
                                                           std::uint16_t height) {
  // Build the new frame before touching anything, so that a failed allocation
  // leaves a width and height that still match the stored frame.
  auto frame = CellGrid::fresh(width, height);
  if (!frame) return std::unexpected(frame.error());
  previousFrame_ = std::move(*frame);
  width_ = width;
  height_ = height;
  return {};
}

}  // namespace celldelta
