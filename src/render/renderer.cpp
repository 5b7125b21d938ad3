#include "render/renderer.hpp"

#include <algorithm>

#include "render/allocation.hpp"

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
  clusterWidths_.reserve(before + 1);
  const auto number = clusters_.intern(utf8);
  if (!number) return std::unexpected(TextRefusal{TextRefusal::Reason::tableFull});
  if (clusters_.size() > before) {
    // At most 128 bytes, so at most 128 code points of at most 3 columns.
    const auto narrow = [](unsigned columns) { return static_cast<std::uint8_t>(columns < 255 ? columns : 255); };
    const ClusterSpan span = clusterSpan(*codePoints);
    clusterWidths_.push_back({narrow(clusterColumns(*codePoints)), narrow(span.fewest), narrow(span.most)});
  }
  return kClusterBit | *number;
}

std::optional<ClusterView> Renderer::cluster(std::uint32_t word) const noexcept {
  const std::uint32_t number = word & ~kClusterBit;
  if ((word & kClusterBit) == 0 || number == 0 || number > clusterWidths_.size()) return std::nullopt;
  const ClusterWidths widths = clusterWidths_[number - 1];
  if (widths.columns == 0) return ClusterView{" ", 1};
  return ClusterView{clusters_.text(number), widths.columns, widths.fewest, widths.most};
}

void Renderer::clearTexts() noexcept {
  links_.clear();
  clusters_.clear();
  std::vector<ClusterWidths>().swap(clusterWidths_);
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
  if (update_.capacity() > kKeptAnyway && update_.capacity() > kSlack * largest &&
      allocation::roomFor(largest)) {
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
