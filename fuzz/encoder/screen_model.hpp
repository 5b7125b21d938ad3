#pragma once
// A small terminal that replays updates: it knows the two sequences the
// encoder may send (SGR and cursor position), keeps the cursor, the SGR state
// and the cells of the grid's rows, and refuses everything else. It is the
// judge of what the updates draw, so it assumes nothing the encoder knows:
// text before the first cursor sequence, a control character, a character of
// no width and anything drawn outside the grid are faults.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/char_width.hpp"

namespace celldelta::fuzz {

struct Pen {
  std::uint8_t attributes = 0;
  std::uint8_t foreground = 255;
  std::uint8_t background = 255;

  bool operator==(const Pen&) const = default;
};

struct ScreenCell {
  enum class Kind : std::uint8_t { Unwritten, Character, RightPart };
  Kind kind = Kind::Unwritten;
  char32_t ch = 0;       // Character
  unsigned columns = 0;  // Character: how many cells it covers
  Pen pen;               // Character
};

// The columns a character takes on the screen: the width table, as the
// terminal is taken to use it.
inline unsigned screenColumns(char32_t ch) { return ch < 0xA0 ? 1 : columnCount(ch); }

class ScreenModel {
 public:
  ScreenModel(std::uint16_t width, std::uint16_t height, std::uint16_t rowOffset)
      : width_(width), height_(height), rowOffset_(rowOffset),
        cells_(std::size_t{width} * height) {}

  // Replays one update; the first fault, or nothing.
  std::optional<std::string> replay(std::string_view update);

  const ScreenCell& at(unsigned x, unsigned y) const { return cells_[std::size_t{y} * width_ + x]; }

 private:
  std::optional<std::string> sequence(std::string_view parameters, char final);
  std::optional<std::string> graphicRendition(const std::vector<unsigned>& codes);
  std::optional<std::string> draw(char32_t ch);
  ScreenCell& cell(unsigned x, unsigned y) { return cells_[std::size_t{y} * width_ + x]; }
  // Writing over any part of a character erases the whole of it.
  void eraseCharacterAt(unsigned x, unsigned y);

  std::uint16_t width_;
  std::uint16_t height_;
  std::uint16_t rowOffset_;
  std::vector<ScreenCell> cells_;
  bool placed_ = false;  // the cursor position is known
  unsigned row_ = 0;     // grid row
  unsigned column_ = 0;
  Pen pen_;
  bool penKnown_ = false;
};

}  // namespace celldelta::fuzz
