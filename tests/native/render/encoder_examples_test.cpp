// The update strings of whole frame sequences, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cells.hpp"
#include "render/frame_encoder.hpp"

namespace celldelta {
namespace {

using test::Cell;
using test::cells;
using test::kBold;
using test::kDefault;
using test::kInverse;
using test::kUnderline;

constexpr std::uint32_t kNone = 0xFFFFFFFF;  // both words: equal to a fresh frame
const Cell kFreshCell{kNone, 0xFF, 0xFF, 0xFF, 0xFF};

struct Step {
  std::vector<std::uint32_t> frame;
  std::string update;
};

struct Example {
  const char* name;
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t rowOffset;
  std::vector<Step> steps;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

class EncoderExamples : public ::testing::TestWithParam<Example> {};

TEST_P(EncoderExamples, ProducesExactUpdates) {
  const Example& e = GetParam();
  auto renderer = Renderer::create(e.width, e.height);
  ASSERT_TRUE(renderer);
  renderer->setRowOffset(e.rowOffset);
  for (std::size_t i = 0; i < e.steps.size(); ++i) {
    auto update = encodeFrame(*renderer, e.steps[i].frame);
    ASSERT_TRUE(update) << "step " << i;
    EXPECT_EQ(*update, e.steps[i].update) << "step " << i;
  }
}

const std::uint32_t kWide = 0x4E2D;  // 中
const std::uint32_t kCont = WIDE_CONTINUATION;

INSTANTIATE_TEST_SUITE_P(
    Frames, EncoderExamples,
    ::testing::Values(
        // Documented worked examples.
        Example{"bold_red_then_same_again", 2, 1, 0,
                {{cells({{'h'}, {'i', 1, kDefault, kBold}}), "\x1b[0m\x1b[1;1Hh\x1b[1m\x1b[38;5;1mi"},
                 {cells({{'h'}, {'i', 1, kDefault, kBold}}), "\x1b[0m"}}},
        Example{"wide_then_one_cell_changed", 4, 1, 2,
                {{cells({{kWide}, {kCont}, {'a'}, {'b'}}), "\x1b[0m\x1b[3;1H\xe4\xb8\xad" "ab"},
                 {cells({{kWide}, {kCont}, {'a'}, {'c'}}), "\x1b[0m\x1b[3;4Hc"}}},
        Example{"attribute_sets_switch_through_reset", 3, 1, 0,
                {{cells({{'a', kDefault, kDefault, kBold}, {'b', kDefault, kDefault, kUnderline}, {'c'}}),
                  "\x1b[0m\x1b[1;1H\x1b[1ma\x1b[0m\x1b[4mb\x1b[0mc"}}},
        Example{"colours_sent_again_after_reset", 2, 1, 0,
                {{cells({{'x', 196, 21, kBold}, {'y', 196, 21, 0}}),
                  "\x1b[0m\x1b[1;1H\x1b[1m\x1b[38;5;196m\x1b[48;5;21mx\x1b[0m\x1b[38;5;196m\x1b[48;5;21my"}}},
        Example{"rows_and_sparse_changes", 3, 2, 0,
                {{cells({{'a'}, {'b'}, {'c'}, {'d'}, {'e'}, {'f'}}), "\x1b[0m\x1b[1;1Habc\x1b[2;1Hdef"},
                 {cells({{'A'}, {'b'}, {'c'}, {'d'}, {'e'}, {'F'}}), "\x1b[0m\x1b[1;1HA\x1b[2;3HF"}}},
        // Edge cases.
        Example{"fresh_valued_cell_is_skipped", 3, 1, 0,
                {{cells({{'a'}, kFreshCell, {'c'}}), "\x1b[0m\x1b[1;1Ha\x1b[1;3Hc"}}},
        Example{"high_style_bits_redraw_without_sgr", 2, 1, 0,
                {{cells({{'a'}, {'b'}}), "\x1b[0m\x1b[1;1Hab"},
                 {cells({{'a'}, {'b', kDefault, kDefault, 0, 0x80}}), "\x1b[0m\x1b[1;2Hb"}}},
        Example{"non_characters_drawn_as_space_and_stored", 4, 1, 0,
                {{cells({{0}, {0xD800}, {0x110001}, {0xFFFFFFFE, 0xFF, 0xFF, 0xFF, 0xFE}}),
                  "\x1b[0m\x1b[1;1H   \x1b[1m\x1b[2m\x1b[3m\x1b[4m\x1b[5m\x1b[7m\x1b[8m\x1b[9m "},
                 {cells({{0}, {0xD800}, {0x110001}, {0xFFFFFFFE, 0xFF, 0xFF, 0xFF, 0xFE}}), "\x1b[0m"},
                 {cells({{' '}, {0xD800}, {0x110001}, {0xFFFFFFFE, 0xFF, 0xFF, 0xFF, 0xFE}}), "\x1b[0m\x1b[1;1H "}}},
        Example{"row_offset_wraps_in_16_bits", 1, 2, 65535,
                {{cells({{'x'}, {'y'}}), "\x1b[0m\x1b[0;1Hx\x1b[1;1Hy"}}},
        // The sign counts three columns but most terminals advance one: two
        // spaces cover the rest, and the next cell is placed by a cursor
        // sequence, wherever the terminal left the cursor.
        Example{"khmer_sign_covers_its_columns_with_spaces", 5, 1, 0,
                {{cells({{0x17D8}, kFreshCell, kFreshCell, {'x'}, {'y'}}), "\x1b[0m\x1b[1;1H\xe1\x9f\x98  \x1b[1;4Hxy"},
                 {cells({{0x17D8}, {'p'}, {'q'}, {'x'}, {'y'}}), "\x1b[0m\x1b[1;2Hpq"}}},
        Example{"khmer_sign_spaces_take_its_style", 5, 1, 0,
                {{cells({{0x17D8, 1, 2}, {kCont}, {kCont}, {'z', 1, 2}, kFreshCell}),
                  "\x1b[0m\x1b[1;1H\x1b[38;5;1m\x1b[48;5;2m\xe1\x9f\x98  \x1b[1;4Hz"}}},
        Example{"cell_right_of_khmer_sign_gets_cursor", 5, 1, 0,
                {{cells({{0x17D8}, {'p'}, kFreshCell, kFreshCell, kFreshCell}),
                  "\x1b[0m\x1b[1;1H\xe1\x9f\x98  \x1b[1;2Hp"}}},
        // What a cell holds never reaches the terminal as a control, and
        // never takes a column count the terminal would not: a space instead.
        Example{"control_characters_drawn_as_space_and_stored", 6, 1, 0,
                {{cells({{0x1B}, {'['}, {0x07}, {0x7F}, {0x9B}, {'\t'}}), "\x1b[0m\x1b[1;1H [    "},
                 {cells({{0x1B}, {'['}, {0x07}, {0x7F}, {0x9B}, {'\t'}}), "\x1b[0m"},
                 {cells({{0x1B}, {'['}, {0x07}, {' '}, {0x9B}, {'\t'}}), "\x1b[0m\x1b[1;4H "}}},
        Example{"control_after_styled_character_keeps_style_run", 3, 1, 0,
                {{cells({{'a', 3}, {0x0A, 3}, {0x9F, 3}}), "\x1b[0m\x1b[1;1H\x1b[38;5;3ma  "}}},
        Example{"combining_mark_drawn_as_space_counts_one_column", 3, 1, 0,
                {{cells({{0x301}, {'a'}, {0xFE0F}}), "\x1b[0m\x1b[1;1H a "}}},
        Example{"wide_character_in_last_column_drawn_as_space", 3, 2, 0,
                {{cells({{'a'}, {'b'}, {kWide}, {'c'}, {kWide}, {kCont}}),
                  "\x1b[0m\x1b[1;1Hab \x1b[2;1Hc\xe4\xb8\xad"}}},
        // Its spaces must fit in the row also where a terminal advances three
        // columns for it: with fewer than five columns left, spaces stand in
        // for all of its columns (one space where even three do not fit).
        Example{"khmer_sign_needs_five_columns_left", 6, 1, 0,
                {{cells({{'a'}, {'b'}, {'c'}, {'d'}, {0x17D8}, {kCont}}), "\x1b[0m\x1b[1;1Habcd "},
                 {cells({{'a'}, {'b'}, {0x17D8}, {kCont}, {kCont}, {'z'}}), "\x1b[0m\x1b[1;3H   \x1b[1;6Hz"},
                 {cells({{'a'}, {0x17D8}, {kCont}, {kCont}, {'y'}, {'z'}}), "\x1b[0m\x1b[1;2H\xe1\x9f\x98  \x1b[1;5Hy"}}},
        Example{"default_colours_after_indexed", 3, 1, 0,
                {{cells({{'a', 9, 17}, {'b', kDefault, 17}, {'c', kDefault, kDefault}}),
                  "\x1b[0m\x1b[1;1H\x1b[38;5;9m\x1b[48;5;17ma\x1b[39mb\x1b[49mc"}}},
        Example{"one_attribute_set_to_another_resends_colours", 2, 1, 0,
                {{cells({{'a', 4, 5, kBold}, {'b', 4, 5, kUnderline | kInverse}}),
                  "\x1b[0m\x1b[1;1H\x1b[1m\x1b[38;5;4m\x1b[48;5;5ma\x1b[0m\x1b[4m\x1b[7m\x1b[38;5;4m\x1b[48;5;5mb"}}},
        Example{"next_row_gets_cursor_after_full_row", 2, 2, 0,
                {{cells({{'a'}, {'b'}, {'c'}, kFreshCell}), "\x1b[0m\x1b[1;1Hab\x1b[2;1Hc"}}},
        // A continuation cell never moves the expected cursor by itself.
        Example{"only_continuation_changed_next_cell_positions", 4, 1, 0,
                {{cells({{kWide}, {kCont}, {'a'}, {'b'}}), "\x1b[0m\x1b[1;1H\xe4\xb8\xad" "ab"},
                 {cells({{kWide}, {kCont, 7}, {'c'}, {'b'}}), "\x1b[0m\x1b[1;3Hc"}}},
        Example{"continuation_after_narrow_character", 3, 1, 0,
                {{cells({{'x'}, {kCont}, {'y'}}), "\x1b[0m\x1b[1;1Hx\x1b[1;3Hy"}}}),
    [](const auto& param) { return std::string(param.param.name); });

// What the encoder says about an update's characters decides how the string
// is made from it: ASCII bytes are taken as they are, so an update said to be
// ASCII must hold no other byte.
TEST(EncoderCharacters, AsciiOnlyWhenEveryByteIs) {
  struct Case {
    const char* name;
    std::uint16_t width;  // of a grid one row high
    std::vector<std::uint32_t> frame;
    UpdateCharacters expected;
  };
  const std::vector<Case> cases = {
      {"empty grid", 0, {}, UpdateCharacters::ascii},
      {"plain run", 4, cells({{'a'}, {'b'}, {'c'}, {'d'}}), UpdateCharacters::ascii},
      {"styles and spaces for what cannot be drawn", 6,
       cells({{'a', 3}, {0x0A}, {0x9B, 4}, {0x301}, {0xD800}, {kWide}}), UpdateCharacters::ascii},
      {"Latin-1 letter", 4, cells({{'a'}, {0xE9}, {'b'}, {'c'}}), UpdateCharacters::beyondAscii},
      {"wide character", 4, cells({{'a'}, {kWide}, {kCont}, {'c'}}), UpdateCharacters::beyondAscii},
      {"character outside the BMP", 4, cells({{0x1F600}, {kCont}, {'x'}, {'y'}}), UpdateCharacters::beyondAscii},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto renderer = Renderer::create(c.width, 1);
    ASSERT_TRUE(renderer);
    auto update = encodeUpdate(*renderer, c.frame);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->characters, c.expected);
    const bool asciiBytes = std::ranges::all_of(update->bytes, [](char b) { return (b & 0x80) == 0; });
    EXPECT_EQ(asciiBytes, c.expected == UpdateCharacters::ascii);
    // No cell can put a newline into an update: the stream relies on it.
    EXPECT_EQ(update->bytes.find('\n'), std::string_view::npos);
  }
}

}  // namespace
}  // namespace celldelta
