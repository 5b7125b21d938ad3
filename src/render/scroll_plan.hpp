#pragma once
// Scrolling instead of redrawing: rows of the new frame that equal rows of
// the stored frame moved up or down by one distance are moved on the
// terminal with a scroll region (DECSTBM, then SU or SD, then the region
// reset), or by deleting and inserting lines (DL, IL), when that costs fewer
// bytes than drawing them again.
//
// Rows are found by a fingerprint of a few cells spread over each row, so
// that a frame that does not scroll pays little more than one pass over a
// handful of cells per row; every match is then checked word for word.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace celldelta::scroll {

// A region of grid rows [top, bottom] whose contents move by `distance`
// rows: up (SU) when positive, down (SD) when negative. The rows that the
// move uncovers become blank.
struct Plan {
  std::uint32_t top;
  std::uint32_t bottom;
  std::int32_t distance;

  friend bool operator==(const Plan&, const Plan&) = default;
};

// A frame as rows of words.
struct Frame {
  const std::uint32_t* words;
  std::uint32_t width;   // cells per row
  std::uint32_t height;  // rows
  std::uint32_t wordsPerCell;

  std::span<const std::uint32_t> row(std::uint32_t y) const {
    const std::size_t rowWords = std::size_t{width} * wordsPerCell;
    return {words + y * rowWords, rowWords};
  }
};

// How the terminal is told to move the rows.
//   region: "\e[{top};{bottom}r", then "\e[{n}S" (up) or "\e[{n}T" (down),
//     then "\e[r".
//   lines: n lines deleted where rows leave the region and n inserted where
//     rows enter it, each after a CUP to that row: up, "\e[{top}H\e[{n}M"
//     then "\e[{bottom - n + 1}H\e[{n}L"; down, the same with the two rows
//     swapped. What the deletion pulls up from below the region the
//     insertion pushes back, so rows outside it stay where they are, with
//     no scroll region set at any time.
enum class Method : std::uint8_t { region, lines };

// The bytes that a scroll itself costs beyond the cells, with a reset of
// the pen before it and a cursor position after.
std::size_t scrollBytes(const Plan& plan, std::uint16_t rowOffset, Method method = Method::region);

// The scroll that saves the most bytes, if one saves any. `blank` is the
// cell that an uncovered row holds (wordsPerCell words). Scratch storage
// (below) is kept by the caller from frame to frame.
struct Scratch {
  std::vector<std::uint64_t> newPrints;
  std::vector<std::uint64_t> storedPrints;
  // storedPrints are those of the stored frame: the caller keeps newPrints
  // as storedPrints once the stored frame holds the new frame (plan says it
  // made them), and clears this whenever the stored frame changes otherwise.
  bool storedPrintsValid = false;
  bool newPrintsMade = false;
  std::vector<std::uint32_t> table;  // stored rows by fingerprint, open addressing
  std::vector<std::uint32_t> votes;  // by distance
  // The stored frame before a scroll, and the update that scrolls, while
  // the update without the scroll is made to compare.
  std::vector<std::uint32_t> storedBefore;
  std::string scrolled;
};

std::optional<Plan> plan(const Frame& next, const Frame& stored, std::span<const std::uint32_t> blank,
                         std::uint16_t rowOffset, Scratch& scratch, Method method = Method::region);

// Moves the rows of the stored frame as the terminal moves them.
void apply(const Plan& plan, std::uint32_t* stored, std::uint32_t width, std::uint32_t wordsPerCell,
           std::span<const std::uint32_t> blank);

// The scroll in terminal rows, by `method` (above).
inline constexpr std::size_t kMaxScrollBytes = 32;
char* put(char* out, const Plan& plan, std::uint16_t rowOffset, Method method = Method::region);

}  // namespace celldelta::scroll
