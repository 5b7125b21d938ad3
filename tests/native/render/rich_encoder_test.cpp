// The rich encoder byte for byte: colours at each depth, underline styles,
// hyperlinks, grapheme clusters, synchronized output; and the texts a
// renderer takes in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/colour_depth.hpp"
#include "render/frame_encoder.hpp"
#include "render/text_checks.hpp"

namespace celldelta {
namespace {

// Encodes small one-row frames and compares each whole update string, so a single stray or missing
// escape byte fails a test. Lists of cells become flat word arrays, encodeFrame turns those into
// bytes, and the renderer keeps the frame it drew, which makes the order of frames part of what is
// expected. Two parameterised suites hold the tables: single coloured cells at a depth, and named
// examples whose steps share one renderer. The other tests call the text tables, the URI and
// cluster checks and the column counts directly, since links and clusters in a frame are only
// numbers handed out there.
constexpr std::uint32_t kRgb = 0x02000000;
// The top byte of a colour word picks its kind: 2 for rgb in the low 24 bits, 1 for a palette
// index, 0 for the default. The cases below expect any other kind they try, such as 0x03, and a
// palette word with bits above the index to count as the default too.
constexpr std::uint32_t kPalette = 0x01000000;
constexpr std::uint32_t kBold = 1u << 16;
constexpr std::uint32_t kUnderline = 1u << 19;
constexpr std::uint32_t kCont = WIDE_CONTINUATION;

// The fields stand in the order of the four words of an rgb cell. Those left out are zero, so
// {'a'} has default colours, no attributes and no link; a link number goes in the low bits of
// style, below kBold.
struct RgbCell {
  std::uint32_t cp;
  std::uint32_t style = 0;
  std::uint32_t fg = 0;
  std::uint32_t bg = 0;
};

std::vector<std::uint32_t> rgbCells(std::initializer_list<RgbCell> list) {
  std::vector<std::uint32_t> words;
  for (const RgbCell& c : list) words.insert(words.end(), {c.cp, c.style, c.fg, c.bg});
  return words;
}

// The height is fixed at one row, so cursor moves expected from these renderers name row 1. EXPECT
// is used because ASSERT does not compile in a function that returns a value.
Renderer make(std::uint16_t width, RendererOptions options) {
  auto r = Renderer::create(width, 1, options);
  EXPECT_TRUE(r);
  return std::move(*r);
}

// Copies the update into a string of its own, so the result does not depend on later encodes. A
// refused frame is recorded as a failure and gives an empty string, and the caller's comparison
// still runs.
std::string encoded(Renderer& r, const std::vector<std::uint32_t>& frame) {
  auto update = encodeFrame(r, frame);
  EXPECT_TRUE(update);
  return update ? std::string(*update) : std::string();
}

// One cell 'A' with these colour words, at one depth.
struct ColourCase {
  const char* name;
  ColorDepth depth;
  std::uint32_t fg;
  std::uint32_t bg;
  std::string sgr;  // between the cursor move and the character
};

// GoogleTest finds this function by argument-dependent lookup and prints the name in place of the
// raw bytes of the parameter.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class RgbColours : public ::testing::TestWithParam<ColourCase> {};

// A new renderer has drawn nothing yet, so the one cell is written whatever its colours are, and
// the reset and cursor move before sgr are the same in every case.
TEST_P(RgbColours, WriteTheColourTheDepthShows) {
  const ColourCase& c = GetParam();
  Renderer r = make(1, {.layout = Layout::rgb, .colors = c.depth});
  EXPECT_EQ(encoded(r, rgbCells({{'A', 0, c.fg, c.bg}})), "\x1b[0m\x1b[1;1H" + c.sgr + "A");
}

using D = ColorDepth;
// The 256-colour cases follow from the cube levels 0, 95, 135, 175, 215, 255 and the greys 8, 18,
// ... 238. 0xFF8000 is nearest to levels 5, 2, 0, so its index is 16 + 36*5 + 6*2 + 0 = 208.
// 0x717171 is 113 per channel, 5 away from both 108 and 118, and the lower grey, 242, wins.
// 0x060006 has squared distance 72 to black and also to grey 8, and the cube entry wins with 16.
INSTANTIATE_TEST_SUITE_P(
    Depths, RgbColours,
    ::testing::Values(
        ColourCase{"rgb_and_palette", D::truecolor, kRgb | 0xFF8000, kPalette | 5, "\x1b[38;2;255;128;0m\x1b[48;5;5m"},
        ColourCase{"rgb_background_black", D::truecolor, 0, kRgb | 0x000000, "\x1b[48;2;0;0;0m"},
        ColourCase{"defaults_need_nothing", D::truecolor, 0, 0, ""},
        ColourCase{"palette_255_is_an_index", D::truecolor, kPalette | 255, 0, "\x1b[38;5;255m"},
        ColourCase{"unknown_kind_is_default", D::truecolor, 0x03000001, 0x7F123456, ""},
        ColourCase{"palette_word_with_high_bits_is_default", D::truecolor, kPalette | 0x105, 0, ""},
        ColourCase{"cube_nearest", D::palette256, kRgb | 0xFF8000, 0, "\x1b[38;5;208m"},
        ColourCase{"grey_nearer_than_cube", D::palette256, kRgb | 0x737373, 0, "\x1b[38;5;243m"},
        ColourCase{"lower_of_two_greys", D::palette256, kRgb | 0x717171, 0, "\x1b[38;5;242m"},
        ColourCase{"cube_over_grey_on_a_tie", D::palette256, kRgb | 0x060006, 0, "\x1b[38;5;16m"},
        ColourCase{"index_stays_at_256", D::palette256, kPalette | 200, kPalette | 3, "\x1b[38;5;200m\x1b[48;5;3m"},
        ColourCase{"rgb_to_system", D::palette16, kRgb | 0xFF8000, kPalette | 196, "\x1b[33m\x1b[101m"},
        ColourCase{"system_index_stays", D::palette16, kPalette | 5, kPalette | 12, "\x1b[35m\x1b[104m"},
        ColourCase{"grey_index_to_bright_black", D::palette16, kPalette | 244, kPalette | 0, "\x1b[90m\x1b[40m"},
        ColourCase{"lower_system_on_a_tie", D::palette16, kRgb | 0x00E600, 0, "\x1b[32m"},
        ColourCase{"default_at_16", D::palette16, 0, 0, ""},
        ColourCase{"none_writes_no_colour", D::none, kRgb | 0xFF8000, kPalette | 4, ""}));

// Default is a colour that can be written, while an empty optional means that no colour is written
// at all. Only depth none gives the latter, for a palette colour as well as for the default.
TEST(ColourDepth, DefaultColourAtEachDepth) {
  for (auto depth : {D::truecolor, D::palette256, D::palette16}) {
    EXPECT_EQ(writtenColour(Colour{}, depth), Colour{});
  }
  EXPECT_EQ(writtenColour(Colour{}, D::none), std::nullopt);
  EXPECT_EQ(writtenColour(Colour{Colour::Kind::palette, 9}, D::none), std::nullopt);
}

// One encode: the frame handed in and the complete update expected for it, given what earlier
// steps of the same Example left stored.
struct Step {
  std::vector<std::uint32_t> frame;
  std::string update;
};

struct Example {
  const char* name;
  std::uint16_t width;
  RendererOptions options;
  std::vector<Step> steps;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

class RichExamples : public ::testing::TestWithParam<Example> {};

// Every renderer of the examples knows one link and one cluster.
TEST_P(RichExamples, ProduceExactUpdates) {
  const Example& e = GetParam();
  auto r = Renderer::create(e.width, 1, e.options);
  ASSERT_TRUE(r);
  // The frames in the table contain fixed link numbers and cluster words, so the texts must be
  // entered in this order and get exactly these numbers; a mismatch stops the test before any
  // frame is encoded.
  ASSERT_EQ(r->hyperlink("https://a.example/"), 1);
  ASSERT_EQ(r->hyperlink("https://b.example/?q=1;x"), 2);
  ASSERT_EQ(r->grapheme("\U0001F469\u200D\U0001F4BB"), kClusterBit | 1);
  ASSERT_EQ(r->grapheme("\U0001F1EF\U0001F1F5"), kClusterBit | 2);
  for (std::size_t i = 0; i < e.steps.size(); ++i) {
    EXPECT_EQ(encoded(*r, e.steps[i].frame), e.steps[i].update) << "step " << i;
  }
}

constexpr RendererOptions kRgbLayout{.layout = Layout::rgb};
// These must equal what grapheme() returns for the first and second cluster that
// ProduceExactUpdates enters.
const std::uint32_t kCoder = kClusterBit | 1;
const std::uint32_t kFlag = kClusterBit | 2;
// The style number sits from bit 24 up and counts only together with kUnderline. Numbers 1 to 4
// are expected as ESC[4:2m to ESC[4:5m, while 0, 5 and 7 give the plain ESC[4m; 'h' in the first
// example has a style number without the underline bit and gets no underline.
constexpr std::uint32_t underline(std::uint32_t style) { return kUnderline | style << 24; }

// Adding bold or a colour needs no reset, as from 'a' to 'b' at 16 colours, but dropping an
// attribute or changing the underline style starts again from ESC[0m and repeats what still holds.
// That reset leaves a link open, so the link needs its own closing sequence, also at the end of an
// update. Cells are compared by their raw words: setting bit 31 redraws 'a' with the same bytes,
// and only the third, equal frame writes no cell.
INSTANTIATE_TEST_SUITE_P(
    Frames, RichExamples,
    ::testing::Values(
        Example{"underline_styles", 8, kRgbLayout,
                {{rgbCells({{'a', underline(0)}, {'b', underline(1)}, {'c', underline(2)}, {'d', underline(3)},
                            {'e', underline(4)}, {'f', underline(5)}, {'g', underline(7)}, {'h', 2u << 24}}),
                  "\x1b[0m\x1b[1;1H\x1b[4ma\x1b[0m\x1b[4:2mb\x1b[0m\x1b[4:3mc\x1b[0m\x1b[4:4md\x1b[0m\x1b[4:5me"
                  "\x1b[0m\x1b[4mfg\x1b[0mh"}}},
        Example{"underline_style_among_attributes_and_colours", 2, kRgbLayout,
                {{rgbCells({{'a', kBold | underline(2) | 1u << 21, kRgb | 0x102030},
                            {'b', kBold | underline(3) | 1u << 21, kRgb | 0x102030}}),
                  "\x1b[0m\x1b[1;1H\x1b[1m\x1b[4:3m\x1b[7m\x1b[38;2;16;32;48ma"
                  "\x1b[0m\x1b[1m\x1b[4:4m\x1b[7m\x1b[38;2;16;32;48mb"}}},
        Example{"bits_27_to_31_redraw_without_output", 1, kRgbLayout,
                {{rgbCells({{'a', kBold}}), "\x1b[0m\x1b[1;1H\x1b[1ma"},
                 {rgbCells({{'a', kBold | 1u << 31}}), "\x1b[0m\x1b[1;1H\x1b[1ma"},
                 {rgbCells({{'a', kBold | 1u << 31}}), "\x1b[0m"}}},
        Example{"link_opened_closed_and_unknown", 5, kRgbLayout,
                {{rgbCells({{'A', 1}, {'B', 1}, {'C', 0}, {'D', 7}, {'E', 2}}),
                  "\x1b[0m\x1b[1;1H\x1b]8;;https://a.example/\x1b\\AB\x1b]8;;\x1b\\CD"
                  "\x1b]8;;https://b.example/?q=1;x\x1b\\E\x1b]8;;\x1b\\"},
                 // Only the changed cell: its link opens and closes again.
                 {rgbCells({{'A', 1}, {'x', 1}, {'C', 0}, {'D', 7}, {'E', 2}}),
                  "\x1b[0m\x1b[1;2H\x1b]8;;https://a.example/\x1b\\x\x1b]8;;\x1b\\"}}},
        Example{"link_survives_a_change_of_attributes", 2, kRgbLayout,
                {{rgbCells({{'A', 1 | kBold}, {'B', 1}}),
                  "\x1b[0m\x1b[1;1H\x1b[1m\x1b]8;;https://a.example/\x1b\\A\x1b[0mB\x1b]8;;\x1b\\"}}},
        Example{"cluster_then_its_neighbour_gets_a_cursor_move", 5, kRgbLayout,
                {{rgbCells({{kCoder}, {kCont}, {kFlag}, {kCont}, {'x'}}),
                  // The flag's columns are erased first: a terminal may draw it in one.
                  "\x1b[0m\x1b[1;1H\U0001F469\u200D\U0001F4BB\x1b[1;3H\x1b[2X\U0001F1EF\U0001F1F5\x1b[1;5Hx"}}},
        // Four columns on a terminal that joins no pictographs: too many for
        // what is left, so spaces stand in over its two.
        Example{"cluster_whose_widest_reading_does_not_fit_is_spaces", 3, kRgbLayout,
                {{rgbCells({{kCoder}, {kCont}, {'x'}}), "\x1b[0m\x1b[1;1H  x"}}},
        Example{"unknown_or_too_wide_cluster_is_a_space", 3, kRgbLayout,
                {{rgbCells({{kClusterBit | 9}, {'y'}, {kFlag}}), "\x1b[0m\x1b[1;1H y "}}},
        Example{"safe_characters_as_in_the_basic_layout", 4, kRgbLayout,
                {{rgbCells({{0x1B}, {0x9B}, {0x0301}, {0x4E2D}}), "\x1b[0m\x1b[1;1H    "}}},
        Example{"cluster_word_in_the_basic_layout_is_a_space", 1, {},
                {{{kCoder, 0xFFFF}, "\x1b[0m\x1b[1;1H "}}},
        Example{"basic_layout_at_16_colours", 3, {.colors = ColorDepth::palette16},
                {{{'a', 0xFF01, 'b', 0x00C4 | kBold, 'c', 0xFFFF},
                  "\x1b[0m\x1b[1;1H\x1b[31ma\x1b[1m\x1b[91m\x1b[40mb\x1b[0mc"}}},
        Example{"basic_layout_without_colours", 2, {.colors = ColorDepth::none},
                {{{'a', 0x0201, 'b', 0x0201 | kBold}, "\x1b[0m\x1b[1;1Ha\x1b[1mb"}}},
        Example{"synchronized_basic", 2, {.synchronized = true},
                {{{'a', 0xFFFF, 'b', 0xFFFF}, "\x1b[?2026h\x1b[0m\x1b[1;1Hab\x1b[?2026l"},
                 {{'a', 0xFFFF, 'b', 0xFFFF}, "\x1b[0m"},
                 {{'a', 0xFFFF, 'c', 0xFFFF}, "\x1b[?2026h\x1b[0m\x1b[1;2Hc\x1b[?2026l"}}},
        Example{"synchronized_rgb_with_a_link", 1, {.layout = Layout::rgb, .synchronized = true},
                {{rgbCells({{'a', 1}}), "\x1b[?2026h\x1b[0m\x1b[1;1H\x1b]8;;https://a.example/\x1b\\a\x1b]8;;\x1b\\\x1b[?2026l"},
                 {rgbCells({{'a', 1}}), "\x1b[0m"}}}));

// Two cells of four words need 8, and 7 are given. The stored frame must still hold 0xFFFFFFFF
// everywhere afterwards, since a cell stored but never sent would be taken as already on the
// screen by the next encode.
TEST(RichEncoder, ShortRgbArrayIsRefusedBeforeAnyCellIsStored) {
  Renderer r = make(2, kRgbLayout);
  const auto frame = rgbCells({{'a'}, {'b'}});
  auto refused = encodeFrame(r, std::span(frame).first(7));
  ASSERT_FALSE(refused);
  const auto& tooShort = std::get<CellArrayTooShort>(refused.error());
  EXPECT_EQ(tooShort.needed, 8u);
  EXPECT_EQ(tooShort.actual, 7u);
  const auto words = r.previousFrame().words();
  EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.end()), std::vector<std::uint32_t>(8, 0xFFFFFFFF));
}

// After clearing, the same link number can be given to another URI, so equal words no longer mean
// equal cells. That is why an identical frame has to be drawn again in full rather than compared
// with the stored one.
TEST(RichEncoder, ClearingTheTextsRedrawsEverything) {
  Renderer r = make(2, kRgbLayout);
  const std::uint16_t link = r.hyperlink("https://a.example/").value();
  const auto frame = rgbCells({{'a', link}, {'b'}});
  encoded(r, frame);
  r.clearTexts();
  EXPECT_EQ(r.linkUri(link), "");
  // The old id now names nothing, so the redraw has no link.
  EXPECT_EQ(encoded(r, frame), "\x1b[0m\x1b[1;1Hab");
  EXPECT_EQ(r.hyperlink("https://c.example/"), 1);
}

// Entering a text twice gives back its first number. Numbers start at 1, and 0 or a number past
// the last entry gives an empty URI.
TEST(TextTables, SameTextSameNumberAndViewsBack) {
  Renderer r = make(1, kRgbLayout);
  EXPECT_EQ(r.hyperlink("x:1"), 1);
  EXPECT_EQ(r.hyperlink("x:2"), 2);
  EXPECT_EQ(r.hyperlink("x:1"), 1);
  EXPECT_EQ(r.linkUri(2), "x:2");
  EXPECT_EQ(r.linkUri(0), "");
  EXPECT_EQ(r.linkUri(3), "");
  const std::uint32_t word = r.grapheme("e\u0301").value();
  EXPECT_EQ(r.grapheme("e\u0301"), word);
  const auto view = r.cluster(word);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->utf8, "e\u0301");
  EXPECT_EQ(view->columns, 1u);
  // A word names a cluster only with kClusterBit set and a number in use: without the bit, one
  // past the last entry, and number 0 all find nothing.
  EXPECT_FALSE(r.cluster(word & ~kClusterBit));
  EXPECT_FALSE(r.cluster(word + 1));
  EXPECT_FALSE(r.cluster(kClusterBit));
}

// Fills the table with distinct URIs, which are numbered 1 to kMaxEntries without gaps. The lookup
// comes before the check for room, so a known URI still gets its number from a full table, and
// clearing starts the numbering at 1 again.
TEST(TextTables, FullTableIsRefusedUntilCleared) {
  Renderer r = make(1, kRgbLayout);
  for (std::uint32_t n = 1; n <= TextTable::kMaxEntries; ++n) {
    ASSERT_EQ(r.hyperlink("u:" + std::to_string(n)), n);
  }
  EXPECT_EQ(r.hyperlink("u:1"), 1) << "a URI in the table is still found";
  auto full = r.hyperlink("u:more");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().reason, TextRefusal::Reason::tableFull);
  r.clearTexts();
  EXPECT_EQ(r.hyperlink("u:more"), 1);
}

TEST(TextChecks, RefusedUrisAndClusters) {
  using R = TextRefusal::Reason;
  const struct {
    std::string text;
    bool uri;
    R reason;
    // What this holds depends on the reason: the length for tooLong, the byte offset for
    // notPrintableAscii and notUtf8, the code point for control, and 0 otherwise. U+009B is
    // reported as 0x9B, not as the first byte of its encoding, and a broken sequence is reported
    // where it begins, so "a\xF0\x9F" gives 1.
    std::uint32_t detail;
  } cases[] = {
      {"", true, R::empty, 0},
      {std::string(2049, 'a'), true, R::tooLong, 2049},
      {"a b", true, R::notPrintableAscii, 1},
      {"https://x/\x1b]", true, R::notPrintableAscii, 10},
      {"caf\xC3\xA9", true, R::notPrintableAscii, 3},
      {"a\x7F", true, R::notPrintableAscii, 1},
      {"", false, R::empty, 0},
      {"a", false, R::singleCodePoint, 0},
      {"\U0001F600", false, R::singleCodePoint, 0},
      {"a\x1b[2J", false, R::control, 0x1B},
      {"a\u009B", false, R::control, 0x9B},
      {"a\n", false, R::control, 0x0A},
      {"a\xC0\x80", false, R::notUtf8, 1},
      {"a\xED\xA0\x80", false, R::notUtf8, 1},
      {"a\xF0\x9F", false, R::notUtf8, 1},
      {std::string(129, 'a'), false, R::tooLong, 129},
  };
  // Both checks run on every text, but only the one chosen by the uri flag is judged, because a
  // text refused as a URI may be a good cluster.
  for (const auto& c : cases) {
    const auto uri = checkUri(c.text);
    const auto cluster = checkCluster(c.text);
    ASSERT_FALSE(c.uri ? bool(uri) : bool(cluster)) << c.text;
    const TextRefusal refused = c.uri ? uri.error() : cluster.error();
    EXPECT_EQ(refused.reason, c.reason) << c.text;
    EXPECT_EQ(refused.detail, c.detail) << c.text;
  }
  // The longest URI taken is 2048 bytes, one less than the refused case above, and '~' is the last
  // printable ASCII character. The family cluster has 11 code points in 41 bytes.
  EXPECT_TRUE(checkUri(std::string(2048, '~')));
  EXPECT_TRUE(checkCluster("\U0001F469\U0001F3FD\u200D\U0001F469\U0001F3FD\u200D\U0001F467\U0001F3FD\u200D\U0001F466\U0001F3FD"));
}

// The encoder examples show what the span is for. The flag may draw in 1 column, so its two are
// erased first, and the ZWJ sequence may take 4, so it becomes spaces in a row of 3.
TEST(TextChecks, ClusterColumns) {
  // The columns counted, and the fewest and most that terminals counting
  // otherwise may draw.
  const struct {
    const char* text;
    unsigned columns;
    unsigned fewest;
    unsigned most;
  } cases[] = {
      {"\U0001F469\u200D\U0001F4BB", 2, 2, 4},      // ZWJ sequence: two pictographs without it
      {"\U0001F1EF\U0001F1F5", 2, 1, 2},            // flag
      {"1\uFE0F\u20E3", 2, 1, 2},                    // keycap: the digit alone
      {"#\u20E3", 2, 1, 2},                          // keycap without the selector
      {"\u2764\uFE0F", 2, 1, 2},                     // emoji presentation of a narrow symbol
      {"\U0001F44D\U0001F3FD", 2, 2, 4},            // wide base with a modifier
      {"e\u0301", 1, 1, 1},                          // narrow base with a mark
      {"\u4E2D\u0301", 2, 2, 2},                     // wide base with a mark
      {"\u0915\u094D\u200D\u0937", 1, 1, 2},         // a joiner that shapes letters
      {"\u0915\u093F", 1, 1, 2},                     // a spacing vowel sign
      {"\u0E01\u0E33", 1, 1, 2},                     // Thai sara am
      {"\u0301\u0301", 0, 0, 0},                     // no base
  };
  for (const auto& c : cases) {
    auto codePoints = checkCluster(c.text);
    ASSERT_TRUE(codePoints) << c.text;
    EXPECT_EQ(clusterColumns(*codePoints), c.columns) << c.text;
    const ClusterSpan span = clusterSpan(*codePoints);
    EXPECT_EQ(span.fewest, c.fewest) << c.text;
    EXPECT_EQ(span.most, c.most) << c.text;
  }
  // A cluster without a base draws as a space, as a lone mark does.
  Renderer r = make(1, kRgbLayout);
  // The count for this cluster is 0, yet a cell has to fill a column, so the table gives back a
  // space of one column instead of the marks.
  const auto view = r.cluster(r.grapheme("\u0301\u0301").value());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->utf8, " ");
  EXPECT_EQ(view->columns, 1u);
}

}  // namespace
}  // namespace celldelta
