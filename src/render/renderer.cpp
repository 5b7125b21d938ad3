#include "render/renderer.hpp"

#include <algorithm>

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
  rowsInPlace_ = true;
  // Updates of the old size say nothing about the new one.
  std::string().swap(update_);
  std::u16string().swap(utf16_);
  recentSizes_.fill(0);
  return {};
}

void Renderer::forgetScreen() noexcept {
  std::ranges::fill(previousFrame_.words(), 0xFFFFFFFF);
  rowsInPlace_ = true;
  std::string().swap(update_);
  std::u16string().swap(utf16_);
  recentSizes_.fill(0);
}

void Renderer::startUpdate() {
  recentSizes_[nextRecent_] = update_.size();
  nextRecent_ = (nextRecent_ + 1) % kRecentUpdates;
  const std::size_t largest = *std::ranges::max_element(recentSizes_);
  if (update_.capacity() > kKeptAnyway && update_.capacity() > kSlack * largest) {
    std::string smaller;
    smaller.reserve(largest);
    update_.swap(smaller);
  }
  update_.clear();
  // No update has more UTF-16 units than bytes; the next one that needs the
  // UTF-16 form makes it again.
  const std::size_t utf16Bytes = utf16_.capacity() * sizeof(char16_t);
  if (utf16Bytes > kKeptAnyway && utf16_.capacity() > kSlack * largest) std::u16string().swap(utf16_);
}

}  // namespace celldelta
