#pragma once
// A small terminal that replays updates: it knows the sequences the encoder
// may send (SGR, cursor position, OSC 8 hyperlinks, and the synchronized
// output brackets around a whole update), keeps the cursor, the SGR state,
// the open link and the cells of the grid's rows, and refuses everything
// else. It is the judge of what the updates draw, so it assumes nothing the
// encoder knows: text before the first cursor sequence, a control
// character, a character of no width, anything drawn outside the grid, a
// colour the depth cannot show and a link left open are faults. It knows
// the renderer's grapheme clusters, and after one the cursor counts as
// unknown, as terminals disagree on their widths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/cell_style.hpp"
#include "render/char_width.hpp"

namespace celldelta::fuzz {

// A colour as written: kind << 24 | value, the kinds of Colour::Kind
// (0 the default).
constexpr std::uint32_t colourCode(Colour colour) {
  return static_cast<std::uint32_t>(colour.kind) << 24 | colour.value;
}

struct Pen {
  std::uint8_t attributes = 0;
  std::uint8_t underline = 0;  // 0 single ... 4 dashed, while attribute bit 3 is set
  std::uint32_t foreground = 0;
  std::uint32_t background = 0;
  std::string link;  // the URI, empty for none

  bool operator==(const Pen&) const = default;
};

struct ScreenCell {
  enum class Kind : std::uint8_t { Unwritten, Character, RightPart };
  Kind kind = Kind::Unwritten;
  char32_t ch = 0;       // Character
  unsigned columns = 0;  // Character: how many cells it covers
  Pen pen;               // Character
  std::string cluster;   // Character: the cluster's text when it is one
};

// A grapheme cluster the renderer knows, and the columns it takes.
struct KnownCluster {
  std::string text;
  unsigned columns;
};

struct ScreenRules {
  ColorDepth depth = ColorDepth::truecolor;
  bool synchronized = false;
  std::vector<KnownCluster> clusters;
  // As a Windows console: DECAWM (CSI ? 7 l/h) is known, a character in the
  // grid's bottom-right cell while autowrap is on is a fault (the console
  // would scroll), and so is an update that ends with autowrap off.
  bool windowsConsole = false;
};

// The columns a character takes on the screen: the width table, as the
// terminal is taken to use it.
inline unsigned screenColumns(char32_t ch) { return ch < 0xA0 ? 1 : columnCount(ch); }

class ScreenModel {
 public:
  ScreenModel(std::uint16_t width, std::uint16_t height, std::uint16_t rowOffset, ScreenRules rules = {})
      : width_(width), height_(height), rowOffset_(rowOffset), rules_(std::move(rules)),
        cells_(std::size_t{width} * height) {}

  // Replays one update; the first fault, or nothing.
  std::optional<std::string> replay(std::string_view update);

  const ScreenCell& at(unsigned x, unsigned y) const { return cells_[std::size_t{y} * width_ + x]; }

 private:
  std::optional<std::string> replayBody(std::string_view update);
  std::optional<std::string> sequence(std::string_view parameters, char final);
  std::optional<std::string> privateMode(std::string_view parameters, char final);
  std::optional<std::string> graphicRendition(std::string_view parameters);
  std::optional<std::string> colour(const std::vector<unsigned>& codes, std::size_t& i);
  std::optional<std::string> hyperlink(std::string_view update, std::size_t& at);
  std::optional<std::string> draw(char32_t ch, unsigned columns, std::string cluster);
  const KnownCluster* clusterAt(std::string_view text) const;
  ScreenCell& cell(unsigned x, unsigned y) { return cells_[std::size_t{y} * width_ + x]; }
  // Writing over any part of a character erases the whole of it.
  void eraseCharacterAt(unsigned x, unsigned y);
  std::optional<std::string> eraseCells(std::string_view parameters);

  std::uint16_t width_;
  std::uint16_t height_;
  std::uint16_t rowOffset_;
  ScreenRules rules_;
  std::vector<ScreenCell> cells_;
  bool placed_ = false;  // the cursor position is known
  unsigned row_ = 0;     // grid row
  unsigned column_ = 0;
  Pen pen_;
  bool penKnown_ = false;
  bool autowrap_ = true;
};

}  // namespace celldelta::fuzz
