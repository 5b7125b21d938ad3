#pragma once
// A terminal that replays compact updates, strict about everything the
// compact encoder promises: it knows CUP, CUU/CUD/CUF/CUB, CHA, CR, LF, EL,
// DECSTBM with SU/SD, OSC 8 and merged SGR sequences, and refuses the rest.
// It also refuses what would make the result depend on the terminal: text or
// a relative move after the last column was written (terminals differ at
// the margin), a bare LF away from column 0 (output post-processing may add
// a CR), an erase or a scroll with a coloured or underlined pen, a move,
// erase or scroll outside the grid's rows, a scroll region left set, and
// any change to the terminal rows around the grid.
//
// As a Windows console (windowsConsole), it also knows DECAWM (CSI ? 7 l/h)
// and DL/IL, and refuses a character in the grid's bottom-right cell while
// autowrap is on (the console would scroll), any scroll region, and an
// update that ends with autowrap off.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/cell_style.hpp"

namespace celldelta::fuzz {

struct Pen {
  std::uint8_t attributes = 0;
  Underline underline = Underline::single;
  Colour fg;
  Colour bg;
  std::string link;

  bool operator==(const Pen&) const = default;
};

struct ScreenCell {
  enum class Kind : std::uint8_t { Unwritten, Character, RightPart, Erased };
  Kind kind = Kind::Unwritten;
  std::u32string text;   // Character: one code point, or a cluster
  unsigned columns = 0;  // Character
  Pen pen;               // Character
};

class CompactScreen {
 public:
  // A terminal of `rows` rows, on which the grid starts at row `offset`.
  CompactScreen(std::uint16_t width, std::uint16_t height, std::uint16_t offset, std::uint16_t rows)
      : width_(width), height_(height), offset_(offset), rows_(rows), cells_(std::size_t{width} * rows) {
    markRowsAround();
  }

  void setWindowsConsole(bool on) { windows_ = on; }

  // The grid moved: drawn from terminal row `offset` on, `height` rows of `width`.
  void regrid(std::uint16_t width, std::uint16_t height, std::uint16_t offset);

  // A grapheme cluster the renderer may draw, in UTF-8, and the columns it
  // takes. Terminals disagree on those, so after one the position counts
  // as unknown: only a CUP may follow.
  void addCluster(std::string utf8, unsigned columns) { clusters_.push_back({std::move(utf8), columns}); }

  std::optional<std::string> replay(std::string_view update);

  // Whether the grid spans whole terminal rows, so that an erase to the
  // right margin stays inside it; otherwise only a bounded erase may.
  void setSpansRows(bool spans) { spansRows_ = spans; }

  // The cell at grid position (x, y).
  const ScreenCell& at(unsigned x, unsigned y) const { return cells_[std::size_t{y + offset_} * width_ + x]; }

 private:
  std::optional<std::string> control(std::string_view parameters, char final);
  std::optional<std::string> graphicRendition(std::string_view parameters);
  std::optional<std::string> draw(std::u32string text, unsigned columns);
  std::optional<std::string> needPosition(const char* what) const;
  ScreenCell& cell(unsigned x, unsigned terminalRow) { return cells_[std::size_t{terminalRow} * width_ + x]; }
  void eraseCharacterAt(unsigned x, unsigned terminalRow);
  bool safeToErase() const;
  std::optional<std::string> privateMode(std::string_view parameters, char final);
  std::optional<std::string> lines(const std::vector<long>& n, char final);
  // The terminal rows above and below the grid hold a mark that no update
  // may change.
  bool aroundGrid(unsigned terminalRow) const { return terminalRow < offset_ || terminalRow >= offset_ + height_; }
  void markRowsAround();
  bool rowsAroundMarked() const;

  std::uint16_t width_;
  std::uint16_t height_;
  std::uint16_t offset_;
  std::uint16_t rows_;
  std::vector<ScreenCell> cells_;
  struct Cluster {
    std::string utf8;
    unsigned columns;
  };
  std::vector<Cluster> clusters_;
  bool spansRows_ = false;
  bool placed_ = false;    // the cursor position is known
  bool atMargin_ = false;  // the last column was just written
  unsigned row_ = 0;       // grid row
  unsigned column_ = 0;
  Pen pen_;
  bool penKnown_ = false;
  bool region_ = false;
  unsigned regionTop_ = 0, regionBottom_ = 0;  // grid rows
  bool windows_ = false;
  bool autowrap_ = true;
};

}  // namespace celldelta::fuzz
