#include "render/renderer.hpp"

#include <algorithm>

namespace celldelta {

std::expected<Renderer, FrameAllocationError> Renderer::create(std::uint16_t width,
                                                               std::uint16_t height,
                                                               RendererOptions options) {
  auto frame = CellGrid::fresh(width, height, celldelta::wordsPerCell(options.layout));
  if (!frame) return std::unexpected(frame.error());
  return Renderer(std::move(*frame), width, height, options);
}

std::expected<std::uint16_t, TextRefusal> Renderer::hyperlink(std::string_view uri) {
  if (auto checked = checkUri(uri); !checked) return std::unexpected(checked.error());
  const auto id = links_.intern(uri);
  if (!id) return std::unexpected(TextRefusal{TextRefusal::Reason::tableFull});
  return static_cast<std::uint16_t>(*id);
}

std::expected<std::uint32_t, TextRefusal> Renderer::grapheme(std::string_view utf8) {
  auto codePoints = checkCluster(utf8);
  if (!codePoints) return std::unexpected(codePoints.error());
  const std::size_t before = clusters_.size();
  // Room first, so that a text taken in always has its columns.
  clusterColumns_.reserve(before + 1);
  const auto number = clusters_.intern(utf8);
  if (!number) return std::unexpected(TextRefusal{TextRefusal::Reason::tableFull});
  if (clusters_.size() > before) clusterColumns_.push_back(static_cast<std::uint8_t>(clusterColumns(*codePoints)));
  return kClusterBit | *number;
}

std::optional<ClusterView> Renderer::cluster(std::uint32_t word) const noexcept {
  const std::uint32_t number = word & ~kClusterBit;
  if ((word & kClusterBit) == 0 || number == 0 || number > clusterColumns_.size()) return std::nullopt;
  const unsigned columns = clusterColumns_[number - 1];
  if (columns == 0) return ClusterView{" ", 1};
  return ClusterView{clusters_.text(number), columns};
}

void Renderer::clearTexts() noexcept {
  links_.clear();
  clusters_.clear();
  std::vector<std::uint8_t>().swap(clusterColumns_);
  forgetScreen();
}

std::expected<void, FrameAllocationError> Renderer::resize(std::uint16_t width,
                                                           std::uint16_t height) {
  // Build the new frame before touching anything, so that a failed allocation
  // leaves a width and height that still match the stored frame.
  auto frame = CellGrid::fresh(width, height, wordsPerCell());
  if (!frame) return std::unexpected(frame.error());
  resizeTo(std::move(*frame), width, height);
  return {};
}

void Renderer::resizeTo(CellGrid frame, std::uint16_t width, std::uint16_t height) noexcept {
  previousFrame_ = std::move(frame);
  width_ = width;
  height_ = height;
  rowsInPlace_ = true;
  scrollScratch_.storedPrintsValid = false;
  // Updates of the old size say nothing about the new one.
  std::string().swap(update_);
  std::u16string().swap(utf16_);
  recentSizes_.fill(0);
}

void Renderer::forgetScreen() noexcept {
  std::ranges::fill(previousFrame_.words(), 0xFFFFFFFF);
  rowsInPlace_ = true;
  scrollScratch_.storedPrintsValid = false;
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
