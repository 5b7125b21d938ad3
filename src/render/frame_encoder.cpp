// The road of one frame, from cells to the update string:
//
// 1. Refuse a cell array too short for the grid, before anything is touched.
// 2. Start the update with a reset, which also fixes what the trackers assume.
// 3. An unchanged frame ends there (one memcmp of the whole frame).
// 4. Otherwise walk the changed cells in row-major order: the vector search
//    skips unchanged stretches, each changed cell is stored at once, and it
//    gets a cursor sequence only when the cursor is not already there, SGR
//    only for what differs from the trackers, then its character in UTF-8.
//    Same-style one-byte characters that follow take a tight loop of their own.
#include "render/frame_encoder.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "render/char_width.hpp"
#include "render/first_difference.hpp"
#include "render/update_bytes.hpp"

namespace celldelta {
namespace {

using namespace std::string_view_literals;
using namespace update_bytes;

// What the terminal is taken to have after the bytes emitted so far. The
// leading reset of every update establishes the initial attribute and colour
// values; no cursor position is assumed, since no grid row is 0xFFFFFFFF.
struct Trackers {
  std::uint8_t attributes = 0;
  std::uint8_t foreground = 255;
  std::uint8_t background = 255;
  std::uint32_t lastRow = 0xFFFFFFFF;
  std::uint32_t lastColumn = 0xFFFFFFFF;  // the cursor stands at lastColumn + 1
};

// Room one cell may write into: cursor "\e[65535;65535H" (14), reset (4),
// then the fixed-size copies of the attribute set (32) and two colours (16
// each, of which at most 11 are kept), and a 4-byte character.
constexpr std::size_t kMaxCellBytes = 96;

// A cell's contents can neither steer the terminal nor make it lose its
// place: control characters (C0, DEL, C1) are drawn as a space, and so are the
// words that are no characters (0, surrogates, beyond U+10FFFF). A space also
// stands in for a character the terminal would give no column (a combining
// mark in a cell of its own leaves the rest of the row one column to the
// left) or more columns than the row has left (a wide character in the last
// column wraps, and in the bottom-right cell scrolls the screen). What gets
// stored is always the word itself.
struct Glyph {
  char32_t ch;
  unsigned columns;
};

// One-byte cells: printable ASCII is itself, every other value is a space.
inline char asciiDrawn(std::uint32_t cp) { return cp - 0x20 < 0x5F ? static_cast<char>(cp) : ' '; }

Glyph glyphOf(std::uint32_t cp, std::uint64_t columnsLeft) {
  if (cp < 0xA0) return {static_cast<char32_t>(static_cast<unsigned char>(asciiDrawn(cp))), 1};
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {U' ', 1};
  const unsigned columns = columnCount(static_cast<char32_t>(cp));
  if (columns == 0 || columns > columnsLeft) return {U' ', 1};
  return {static_cast<char32_t>(cp), columns};
}

// Attributes first: SGR has no way to switch one attribute off that works
// everywhere, so any change of the set goes through a full reset, which also
// drops the colours and makes them go out again below.
char* putStyle(char* out, std::uint32_t style, Trackers& t) {
  const auto attributes = static_cast<std::uint8_t>(style >> 16);
  const auto foreground = static_cast<std::uint8_t>(style);
  const auto background = static_cast<std::uint8_t>(style >> 8);

  if (attributes != t.attributes) {
    if (attributes == 0 || t.attributes != 0) {
      out = put(out, kReset);
      t.foreground = 255;
      t.background = 255;
    }
    out = putSequence(out, kAttributeSequences[attributes]);
    t.attributes = attributes;
  }
  if (foreground != t.foreground) {
    out = foreground == 255 ? put(out, "\x1b[39m"sv) : putSequence(out, kForegroundSequences[foreground]);
    t.foreground = foreground;
  }
  if (background != t.background) {
    out = background == 255 ? put(out, "\x1b[49m"sv) : putSequence(out, kBackgroundSequences[background]);
    t.background = background;
  }
  return out;
}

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

// Appends one changed cell and moves the trackers past it.
char* putCell(char* out, std::uint32_t row, std::uint32_t column, std::uint64_t columnsLeft,
              std::uint32_t cp, std::uint32_t style, std::uint16_t rowOffset, Trackers& t) {
  if (column != t.lastColumn + 1 || row != t.lastRow) out = putCursor(out, row, column, rowOffset);
  const Glyph glyph = glyphOf(cp, columnsLeft);
  out = putStyle(out, style, t);
  out = putUtf8(out, glyph.ch);
  t.lastRow = row;
  t.lastColumn = column + glyph.columns - 1;
  return out;
}

bool cellDiffers(const std::uint32_t* cells, const std::uint32_t* stored, std::uint64_t i) {
  return cells[2 * i] != stored[2 * i] || cells[2 * i + 1] != stored[2 * i + 1];
}

// The index of the first changed cell at or after i, or total. Most of a
// frame is usually unchanged, so the search runs over whole vectors of words.
std::uint64_t skipUnchanged(const std::uint32_t* cells, const std::uint32_t* stored,
                            std::uint64_t i, std::uint64_t total) {
  const std::size_t words = static_cast<std::size_t>(2 * (total - i));
  return i + firstDifference(cells + 2 * i, stored + 2 * i, words) / 2;
}

// The next cell is tried inline: in a densely changed frame it is the answer.
inline std::uint64_t nextChange(const std::uint32_t* cells, const std::uint32_t* stored,
                                std::uint64_t i, std::uint64_t total) {
  if (i < total && cellDiffers(cells, stored, i)) return i;
  return skipUnchanged(cells, stored, i, total);
}

// The changed cells right of a narrow character just written that share its
// style and hold a one-byte character need nothing but that byte: no cursor
// sequence, no SGR, one column each. Plain text is most of what a terminal
// interface draws, so these runs take a loop of their own. Handles cells from
// i + 1 on and returns the index of the last one handled.
std::uint64_t putPlainRun(char*& out, const char* end, std::uint64_t i, std::uint64_t rowEnd,
                          std::uint32_t style, const std::uint32_t* in, std::uint32_t* stored,
                          Trackers& t) {
  std::uint64_t j = i + 1;
  const std::uint64_t stop = std::min(rowEnd, j + static_cast<std::uint64_t>(end - out));
  for (; j < stop; ++j) {
    const std::uint32_t cp = in[2 * j];
    const std::uint32_t st = in[2 * j + 1];
    if (st != style || cp >= 0x80 || (cp == stored[2 * j] && st == stored[2 * j + 1])) break;
    stored[2 * j] = cp;
    stored[2 * j + 1] = st;
    *out++ = asciiDrawn(cp);
  }
  t.lastColumn += static_cast<std::uint32_t>(j - i - 1);
  return j - 1;
}

// One pass over the cells in row-major order, from cell i on, writing into
// [out, limit + kMaxCellBytes). Each changed cell is stored as soon as it is
// handled, so after the last cell the stored frame equals the cells. Returns
// where the output ends; stops early, with i at the next changed cell, when
// the room left might not hold another cell.
char* encodeCells(char* out, const char* limit, std::uint64_t& i, std::uint64_t total,
                  const std::uint32_t* in, std::uint32_t* stored, const Renderer& renderer,
                  Position& position, Trackers& trackers) {
  for (; i < total && out <= limit; i = nextChange(in, stored, i + 1, total)) {
    const std::uint32_t cp = in[2 * i];
    const std::uint32_t style = in[2 * i + 1];
    stored[2 * i] = cp;
    stored[2 * i + 1] = style;

    // The right half of a wide character draws nothing and moves no tracker:
    // if the character on its left was just written, the cursor already
    // stands past both halves; if it was not, the next changed cell gets a
    // cursor sequence of its own instead of landing wherever the cursor is.
    if (cp == WIDE_CONTINUATION) continue;

    position.moveTo(i);
    const std::uint32_t column = position.column(i);
    out = putCell(out, position.row(), column, position.rowEnd() - i, cp, style, renderer.rowOffset(),
                  trackers);
    if (trackers.lastColumn == column) {
      i = putPlainRun(out, limit + kMaxCellBytes, i, position.rowEnd(), style, in, stored, trackers);
    }
  }
  return out;
}

// The pass over the cells, appending to an update that holds the leading
// reset. Encodes straight into the string's storage, doubling it whenever
// the room left might not hold one more cell.
void encodeChanges(Renderer& renderer, const std::uint32_t* in, std::uint64_t total,
                   std::string& update) {
  std::uint32_t* stored = renderer.previousFrame().words().data();
  Position position(renderer.width());
  Trackers trackers;
  for (std::uint64_t i = nextChange(in, stored, 0, total); i < total;) {
    const std::size_t used = update.size();
    const std::size_t room = std::max(update.capacity(), 2 * used + kMaxCellBytes);
    update.resize_and_overwrite(room, [&](char* data, std::size_t size) {
      char* end = encodeCells(data + used, data + size - kMaxCellBytes, i, total, in, stored,
                              renderer, position, trackers);
      return static_cast<std::size_t>(end - data);
    });
  }
}

}  // namespace

std::expected<std::string_view, EncodeError> encodeFrame(Renderer& renderer,
                                                        std::span<const std::uint32_t> cells) {
  const std::uint64_t total = cellCount(renderer.width(), renderer.height());
  if (cells.size() / 2 < total) {
    return std::unexpected(CellArrayTooShort{total * 2, cells.size()});
  }
  std::string& update = renderer.updateBuffer();
  try {
    renderer.startUpdate();
    update.reserve(8192);
    update.append(kReset);
    // An idle interface sends the same frame again and again: one memcmp (the
    // C library's widest vectors) settles that case before any search starts.
    if (total == 0 || std::memcmp(cells.data(), renderer.previousFrame().words().data(), total * 8) == 0) {
      return update;
    }
    encodeChanges(renderer, cells.data(), total, update);
  } catch (const std::bad_alloc&) {
    // Cells stored so far were never written anywhere.
    std::ranges::fill(renderer.previousFrame().words(), 0xFFFFFFFF);
    std::string().swap(update);
    return std::unexpected(UpdateAllocationError{renderer.width(), renderer.height()});
  }
  return update;
}

std::expected<void, EncodeError> render(Renderer& renderer,
                                              std::span<const std::uint32_t> cells,
                                              OutputStream& out) {
  auto update = encodeFrame(renderer, cells);
  if (!update) return std::unexpected(update.error());
  writeStdout(out, *update);
  return {};
}

}  // namespace celldelta
