// Column counts of single characters. Every expectation comes from the East
// Asian Width class that the Unicode data gives the code point (W and F wide,
// all others narrow, unlisted code points defaulting to W in the CJK ideograph
// areas and N elsewhere), then zero for the zero-width characters (general
// category Mn, Me or Cf, and U+1160-U+11FF), plus the one three-column
// character U+17D8.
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
      {0x00AD, 0},   // soft hyphen, Cf
      {0x0301, 0},   // combining mark, Mn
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
      {0xFE0F, 0},   // variation selector 16, Mn
      {0x200B, 0},   // zero width space, Cf
      {0x200D, 0},   // zero width joiner, Cf
      {0x20DD, 0},   // combining enclosing circle, Me
      {0x323B0, 2},  // CJK Extension J, new in Unicode 17: W
      {0x17D8, 3},   // Khmer sign beyyal
      {0x1F3FB, 2},  // emoji modifier, W
      {0x3099, 0},   // combining kana voiced mark: W in the data, but it combines
      {0x302A, 0},   // ideographic tone mark, likewise
  });
}

// Both sides of class changes, chosen so the changes fall at every position
// inside a packed byte and at block edges.
TEST(ColumnCount, RangeBoundaries) {
  expectColumns({
      {0x10FF, 1},  {0x1100, 2},    // Georgian N | Hangul leading consonants W
      {0x115F, 2},  {0x1160, 0},    // ... W | medial vowels, zero width
      {0x11FF, 0},  {0x1200, 1},    // final consonants | Ethiopic N
      {0x02FF, 1},  {0x0300, 0},    // modifier letter N | combining marks Mn
      {0x036F, 0},  {0x0370, 1},    // Mn | Greek N
      {0xFDFF, 1},  {0xFE00, 0},    // Arabic ligature N | variation selectors Mn
      {0xFE0F, 0},  {0xFE10, 2},    // Mn | vertical forms W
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
      {0xE0000, 1}, {0xE0001, 0},   // unassigned N | language tag Cf
      {0xE007F, 0}, {0xE0080, 1},   // cancel tag Cf | unassigned N
      {0xE00FF, 1}, {0xE0100, 0},   // unassigned | variation selectors Mn
      {0xE01EF, 0}, {0xE01F0, 1},   // Mn | unassigned N
      {0xF0000, 1},                 // private use A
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
           Range{0x00A0, 0x00AC, 1},    // Latin-1 up to the soft hyphen
           Range{0x00AE, 0x02FF, 1},    // Latin-1 and Latin extended after it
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
           Range{0x40000, 0xE0000, 1},  // planes 4 to 13, plane 14 up to the tags
           Range{0xE01F0, 0x10FFFF, 1}, // past the variation selectors
       }) {
    for (char32_t ch = first; ch <= last; ++ch) {
      ASSERT_EQ(columnCount(ch), columns) << hex(ch);
    }
  }
}

TEST(ColumnCount, OnlyU17D8TakesThreeColumns) {
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    const unsigned columns = columnCount(ch);
    ASSERT_TRUE(columns <= 2 || (columns == 3 && ch == 0x17D8)) << hex(ch) << " -> " << columns;
  }
}

TEST(ColumnCount, BeyondUnicodeIsOneColumn) {
  expectColumns({{0x110000, 1}, {0x110100, 1}, {0x7FFFFFFF, 1}, {0xFFFFFFFF, 1}});
}

}  // namespace
}  // namespace celldelta
