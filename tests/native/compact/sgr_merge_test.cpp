// One SGR sequence per change of style, the shorter of a reset and
// switching attributes off.
#include <gtest/gtest.h>

#include <string>

#include "render/sgr_merge.hpp"

namespace celldelta {
namespace {

constexpr std::uint8_t kBold = 1u << 0, kFaint = 1u << 1, kItalic = 1u << 2, kUnderline = 1u << 3,
                       kInverse = 1u << 5, kCrossed = 1u << 7;

// Colours left out are the default ones. The underline style has an effect only when kUnderline is
// among the attributes.
CellStyle styled(std::uint8_t attributes, Colour fg = {}, Colour bg = {}, Underline u = Underline::single) {
  CellStyle s;
  s.attributes = attributes;
  s.fg = fg;
  s.bg = bg;
  s.underline = u;
  return s;
}

// Kept apart from the system kind even for low numbers: palette 1 is written 38;5;1, system colour
// 1 is written 31.
Colour palette(std::uint32_t n) { return {Colour::Kind::palette, n}; }
Colour rgb(std::uint32_t v) { return {Colour::Kind::rgb, v}; }

// With `known` false the terminal's present style cannot be relied on, so the change has to begin
// with a reset.
std::string change(const CellStyle& from, bool known, const CellStyle& to) {
  char bytes[sgr::kChangeRoom];
  return std::string(bytes, sgr::putChange(bytes, from, known, to));
}

struct Case {
  const char* name;
  CellStyle from;
  bool known;
  CellStyle to;
  std::string bytes;
};

TEST(SgrMerge, ChoosesTheShorterWay) {
  const CellStyle plain;
  // An empty first parameter counts as 0, so "\x1b[;1m" resets and then sets bold. Code 22 ends
  // both bold and faint, so faint must be set again: with a palette colour kept, "\x1b[22;2m" is 7
  // bytes against 14 for a reset that repeats the colour; without colours the reset "\x1b[;2m"
  // wins with 5. Likewise "\x1b[m" beats "\x1b[39;49m" when both colours return to default.
  const Case cases[] = {
      {"nothing known: a reset and everything wanted", plain, false,
       styled(kBold, palette(196), palette(21)), "\x1b[;1;38;5;196;48;5;21m"},
      {"nothing known, plain: the reset alone", plain, false, plain, "\x1b[m"},
      {"equal styles: nothing", styled(kBold, palette(3)), true, styled(kBold, palette(3)), ""},
      {"one colour: only it", styled(kBold, palette(3), palette(4)), true, styled(kBold, palette(5), palette(4)),
       "\x1b[38;5;5m"},
      {"bold off with colours kept: 22, not a reset and the colours again",
       styled(kBold, palette(196), palette(21)), true, styled(0, palette(196), palette(21)), "\x1b[22m"},
      {"22 takes faint with bold: faint goes out again", styled(kBold | kFaint, palette(100)), true,
       styled(kFaint, palette(100)), "\x1b[22;2m"},
      {"the same without colours: the reset is shorter", styled(kBold | kFaint), true, styled(kFaint),
       "\x1b[;2m"},
      {"many off, default colours: the reset is shorter",
       styled(kBold | kItalic | kUnderline | kInverse | kCrossed), true, styled(0), "\x1b[m"},
      {"attribute swapped", styled(kItalic, palette(7)), true, styled(kBold, palette(7)), "\x1b[23;1m"},
      {"default colours back", styled(0, palette(9), palette(10)), true, plain, "\x1b[m"},
      {"foreground back to default only", styled(0, palette(9), palette(10)), true, styled(0, {}, palette(10)),
       "\x1b[39m"},
      {"rgb colours", plain, true, styled(0, rgb(0x102030), rgb(0xFFFFFF)), "\x1b[38;2;16;32;48;48;2;255;255;255m"},
      {"underline style change", styled(kUnderline), true, styled(kUnderline, {}, {}, Underline::curly),
       "\x1b[4:3m"},
      {"styled underline on", plain, true, styled(kUnderline, {}, {}, Underline::dashed), "\x1b[4:5m"},
      {"underline style without the underline bit draws nothing new",
       styled(0, {}, {}, Underline::curly), true, styled(0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(change(c.from, c.known, c.to), c.bytes) << c.name;
}

TEST(SgrMerge, SystemColoursTakeTheirShortForms) {
  // Numbers from 8 up are the bright half: 12 is bright 4, so 90 + 4 = 94 as foreground and 100 +
  // 4 = 104 as background. Number 1 gives 31 and 41.
  const Colour red{Colour::Kind::system, 1}, brightBlue{Colour::Kind::system, 12};
  EXPECT_EQ(change(CellStyle{}, true, styled(0, red, brightBlue)), "\x1b[31;104m");
  EXPECT_EQ(change(CellStyle{}, true, styled(0, brightBlue, red)), "\x1b[94;41m");
  // The same numbers as palette colours keep the long form.
  EXPECT_EQ(change(CellStyle{}, true, styled(0, palette(1), palette(12))), "\x1b[38;5;1;48;5;12m");
}

TEST(SgrMerge, TheLongestChangeFitsItsRoom) {
  // All eight attribute bits, a styled underline and two colours with three digits in each channel
  // make the longest reset form.
  const CellStyle all = styled(0xFF, rgb(0xFFFFFF), rgb(0xFFFFFF), Underline::dashed);
  EXPECT_LE(change(CellStyle{}, false, all).size(), sgr::kMaxChangeBytes);
  // The other way round: seven attributes go off, the eighth comes on and both colours change, so
  // switching off one by one is measured against a reset.
  EXPECT_LE(change(styled(0x7F, rgb(0), rgb(0)), true, styled(0x80, rgb(0xFFFFFF), rgb(0xFFFFFF))).size(),
            sgr::kMaxChangeBytes);
}

}  // namespace
}  // namespace celldelta
