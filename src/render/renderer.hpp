#pragma once
// The native record behind each JavaScript Renderer: the grid size, the
// options it was made with, the terminal row on which grid row 0 is drawn,
// the frame last drawn, and the texts that rgb-layout cells refer to.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/cell_grid.hpp"
#include "render/cell_style.hpp"
#include "render/scroll_plan.hpp"
#include "render/text_checks.hpp"
#include "render/text_tables.hpp"

namespace celldelta {

// A grapheme cluster as a cell draws it: its text, the columns it takes, and
// the fewest and most columns terminals that count it otherwise may draw it
// in (clusterSpan).
struct ClusterView {
  std::string_view utf8;
  unsigned columns;
  unsigned fewest = columns;
  unsigned most = columns;
};

class Renderer {
 public:
  static std::expected<Renderer, FrameAllocationError> create(std::uint16_t width,
                                                             std::uint16_t height,
                                                             RendererOptions options = {});
  // The same over a fresh frame made elsewhere, of exactly this size and
  // layout (CellGrid::freshIn).
  static Renderer adopt(CellGrid frame, std::uint16_t width, std::uint16_t height,
                        RendererOptions options) noexcept {
    return Renderer(std::move(frame), width, height, options);
  }

  std::uint16_t width() const noexcept { return width_; }
  std::uint16_t height() const noexcept { return height_; }
  std::uint16_t rowOffset() const noexcept { return rowOffset_; }
  const RendererOptions& options() const noexcept { return options_; }
  std::uint32_t wordsPerCell() const noexcept { return celldelta::wordsPerCell(options_.layout); }

  // The id (1-65535) under which cells refer to a URI, the same for the same
  // URI; refused when checkUri refuses it or when every id is given out.
  // May throw std::bad_alloc.
  std::expected<std::uint16_t, TextRefusal> hyperlink(std::string_view uri);
  // The code point word (kClusterBit | number) for a cluster of several code
  // points, the same for the same text; refused as checkCluster refuses, or
  // when every number is given out. May throw std::bad_alloc.
  std::expected<std::uint32_t, TextRefusal> grapheme(std::string_view utf8);

  // The URI of a link id; empty when the id was never given out.
  std::string_view linkUri(std::uint16_t id) const noexcept { return links_.text(id); }
  // What a cluster word draws; nullopt for a word not given out. A cluster
  // whose first code point takes no column draws as one space, as such a
  // character does in a cell of its own.
  std::optional<ClusterView> cluster(std::uint32_t word) const noexcept;

  // Empties both text tables, so that every id and cluster word may be given
  // out again for other texts, and forgets the screen: cells drawn with the
  // old numbers are drawn again in full.
  void clearTexts() noexcept;

  // Replaces the stored frame by a fresh one of the new size, even when the
  // size is unchanged: resizing is how a caller forces a full redraw. On
  // allocation failure the record stays exactly as it was.
  std::expected<void, FrameAllocationError> resize(std::uint16_t width, std::uint16_t height);
  // The same with a fresh frame of that size made elsewhere.
  void resizeTo(CellGrid frame, std::uint16_t width, std::uint16_t height) noexcept;

  // An update was made but never reached the terminal: the stored frame
  // turns fresh, so that the next frame is drawn in full, and the update
  // buffer is given back.
  void forgetScreen() noexcept;

  // Moves where the grid is drawn; what is believed to be on screen stays.
  void setRowOffset(std::uint16_t offset) noexcept {
    if (offset != rowOffset_) rowsInPlace_ = false;
    rowOffset_ = offset;
  }

  // Whether the terminal rows under the grid show the stored frame. After a
  // move of the row offset they do not (the cells that did not change were
  // never drawn at the new place), so scrolling them would move something
  // else; a frame drawn in full puts them right again.
  bool rowsInPlace() const noexcept { return rowsInPlace_; }
  void setRowsInPlace() noexcept { rowsInPlace_ = true; }

  // A growth on the update's path found no memory (asked only in builds
  // without exceptions): the encoder stops, and the update fails as it does
  // when the allocation throws.
  void noteOutOfMemory() noexcept { outOfMemory_ = true; }
  bool outOfMemory() const noexcept { return outOfMemory_; }
  bool takeOutOfMemory() noexcept { return std::exchange(outOfMemory_, false); }

  // Storage the scroll search keeps from frame to frame.
  scroll::Scratch& scrollScratch() noexcept { return scrollScratch_; }

  CellGrid& previousFrame() noexcept { return previousFrame_; }
  const CellGrid& previousFrame() const noexcept { return previousFrame_; }

  // Scratch storage for the update being encoded, kept from frame to frame so
  // that a large update does not pay for fresh pages every time.
  std::string& updateBuffer() noexcept { return update_; }
  // The same for the UTF-16 form of an update that goes beyond ASCII, made
  // when the update becomes a JavaScript string; it follows the update
  // buffer in giving its storage back.
  std::u16string& utf16Buffer() noexcept { return utf16_; }

  // Empties the update buffer for the next update. The update it held joins
  // the recent ones; when the buffer is far larger than any of them needed
  // (after one big redraw, say), its storage is given back first. May throw
  // std::bad_alloc.
  void startUpdate();

  // Bytes held beyond the record itself: the stored frame (when it is the
  // record's own), the storage of the update buffer and its UTF-16 form,
  // and the text tables.
  std::size_t retainedBytes() const noexcept {
    // The UTF-16 string counts once it has storage of its own: more than
    // fits inside the string object.
    const std::size_t utf16Bytes = utf16_.capacity() * sizeof(char16_t);
    const std::size_t utf16 = utf16Bytes > sizeof utf16_ ? utf16Bytes : 0;
    return previousFrame_.ownedBytes() + update_.capacity() + utf16 +
           links_.retainedBytes() + clusters_.retainedBytes() +
           clusterWidths_.capacity() * sizeof(ClusterWidths);
  }

 private:
  Renderer(CellGrid frame, std::uint16_t width, std::uint16_t height, RendererOptions options) noexcept
      : previousFrame_(std::move(frame)), options_(options), width_(width), height_(height) {}

  // How many updates count as recent, and how much larger than the largest
  // of them (and than a floor) the buffer may stay.
  static constexpr std::size_t kRecentUpdates = 8;
  static constexpr std::size_t kSlack = 4;
  static constexpr std::size_t kKeptAnyway = 64 * 1024;

  CellGrid previousFrame_;
  RendererOptions options_;
  TextTable links_;
  TextTable clusters_;
  struct ClusterWidths {
    std::uint8_t columns;
    std::uint8_t fewest;
    std::uint8_t most;
  };
  std::vector<ClusterWidths> clusterWidths_;  // by cluster number - 1
  std::string update_;
  std::u16string utf16_;
  std::array<std::size_t, kRecentUpdates> recentSizes_{};
  std::size_t nextRecent_ = 0;
  std::uint16_t width_;
  std::uint16_t height_;
  std::uint16_t rowOffset_ = 0;
  bool rowsInPlace_ = true;
  bool outOfMemory_ = false;
  scroll::Scratch scrollScratch_;
};

}  // namespace celldelta
