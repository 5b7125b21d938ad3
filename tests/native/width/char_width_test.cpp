// Column counts of single characters. Every expectation comes from the East
// Asian Width class that the Unicode data gives the code point (W and F wide,
// all others narrow, unlisted code points defaulting to W in the CJK ideograph
// areas and N elsewhere), plus the one three-column character U+17D8.
#include "render/char_width.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace celldelta {
namespace {

struct Case {
  char32_t ch;
  unsigned columns;
};

std::string hex(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

void expectColumns(std::initializer_list<Case> cases) {
  for (const auto& [ch, columns] : cases) {
    EXPECT_EQ(columnCount(ch), columns) << hex(ch);
  }
}

TEST(ColumnCount, TellingValues) {
  expectColumns({
      {0x00A1, 1},   // Ambiguous counts narrow
      {0x00AD, 1},   // soft hyphen, zero width raised to 1
      {0x0301, 1},   // combining mark
      {0x1100, 2},   // Hangul leading consonant, W
      {0x3000, 2},   // ideographic space, F
      {0x4E00, 2},   // CJK ideograph, W
      {0xFF01, 2},   // fullwidth exclamation mark, F
      {0xFF61, 1},   // halfwidth ideographic full stop, H
      {0xE000, 1},   // private use, A
      {0x2764, 1},   // heavy heart, N (text presentation by default)
      {0x231A, 2},   // watch, W (emoji presentation by default)
      {0x1F600, 2},  // grinning face, W
      {0x1F1E6, 1},  // regional indicator A, N
      {0xFE0F, 1},   // variation selector 16
      {0x17D8, 3},   // Khmer sign beyyal
      {0x1F3FB, 2},  // emoji modifier, W
      {0x3099, 1},   // combining kana voiced mark: W in the file, but it combines
      {0x302A, 1},   // ideographic tone mark, likewise
  });
}

// Both sides of class changes, chosen so the changes fall at every position
// inside a packed byte and at block edges.
TEST(ColumnCount, RangeBoundaries) {
  expectColumns({
      {0x10FF, 1},  {0x1100, 2},    // Georgian N | Hangul leading consonants W
      {0x115F, 2},  {0x1160, 1},    // ... W | medial vowels N
      {0x11FF, 1},  {0x1200, 1},    // N | Ethiopic N
      {0x17D7, 1},  {0x17D9, 1},    // neighbours of U+17D8 are narrow
      {0x2319, 1},  {0x231A, 2},    // N | watch, hourglass W
      {0x231B, 2},  {0x231C, 1},    // W | N
      {0x2E7F, 1},  {0x2E80, 2},    // unlisted N | CJK radicals W
      {0x2E99, 2},  {0x2E9A, 1},    // W | unlisted gap N
      {0x2E9B, 2},                  // radicals resume, W
      {0x303E, 2},  {0x303F, 1},    // W | half fill space N
      {0x3040, 1},  {0x3041, 2},    // unlisted N | hiragana W
      {0xA4C6, 2},  {0xA4C7, 1},    // Yi radicals W | unlisted N
      {0xA4CF, 1},  {0xA4D0, 1},    // unlisted N | Lisu N
      {0xD7A3, 2},  {0xD7A4, 1},    // Hangul syllables W | unlisted N
      {0xFAFF, 2},  {0xFB00, 1},    // CJK compatibility W | ligatures N
      {0xFF00, 1},  {0xFF01, 2},    // unlisted N | fullwidth forms F
      {0xFF60, 2},  {0xFF61, 1},    // F | halfwidth forms H
      {0xFFE0, 2},  {0xFFE8, 1},    // fullwidth signs F | halfwidth forms H
      {0x1F1E5, 1}, {0x1F1FF, 1},   // unlisted N | regional indicators N
      {0x1F200, 2},                 // enclosed ideographic supplement W
      {0x1F3FF, 2},                 // last emoji modifier W
      {0x1F5FA, 1}, {0x1F5FB, 2},   // world map N | Mount Fuji W
      {0x1F5FF, 2}, {0x1F600, 2},   // W | emoticons W (block edge)
      {0x1F64F, 2}, {0x1F650, 1},   // W | ornamental dingbats N
      {0x2FFFD, 2}, {0x2FFFE, 1},   // plane 2 W | noncharacter N
      {0x30000, 2}, {0x3FFFD, 2},   // plane 3 W
      {0x3FFFE, 1}, {0x40000, 1},   // noncharacter N | plane 4 N
      {0xE0001, 1}, {0xF0000, 1},   // tag N | private use A
      {0x10FFFD, 1}, {0x10FFFF, 1}, // private use A | unlisted N
  });
}

// Whole ranges of one class, so a fault anywhere inside one shows.
TEST(ColumnCount, UniformRanges) {
  struct Range {
    char32_t first;
    char32_t last;
    unsigned columns;
  };
  for (const auto& [first, last, columns] : {
           Range{0x00A0, 0x10FF, 1},    // Latin to Georgian: no W or F
           Range{0x1100, 0x115F, 2},    // Hangul leading consonants
           Range{0x4E00, 0x9FFF, 2},    // CJK unified ideographs
           Range{0xAC00, 0xD7A3, 2},    // Hangul syllables
           Range{0xD800, 0xF8FF, 1},    // surrogates and private use
           Range{0xFF01, 0xFF60, 2},    // fullwidth forms
           Range{0xFF61, 0xFFDC, 1},    // halfwidth forms and gaps
           Range{0x1F1E6, 0x1F1FF, 1},  // regional indicators
           Range{0x1F600, 0x1F64F, 2},  // emoticons
           Range{0x20000, 0x2FFFD, 2},  // plane 2, assigned or not
           Range{0x30000, 0x3FFFD, 2},  // plane 3, assigned or not
           Range{0x40000, 0x10FFFF, 1}, // planes 4 to 16
       }) {
    for (char32_t ch = first; ch <= last; ++ch) {
      ASSERT_EQ(columnCount(ch), columns) << hex(ch);
    }
  }
}

TEST(ColumnCount, OnlyU17D8TakesThreeColumns) {
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    const unsigned columns = columnCount(ch);
    ASSERT_TRUE(columns == 1 || columns == 2 || (columns == 3 && ch == 0x17D8)) << hex(ch) << " -> " << columns;
  }
}

TEST(ColumnCount, BeyondUnicodeIsOneColumn) {
  expectColumns({{0x110000, 1}, {0x110100, 1}, {0x7FFFFFFF, 1}, {0xFFFFFFFF, 1}});
}

}  // namespace
}  // namespace celldelta
