// Which rows moved, by how much, and whether moving them saves bytes.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "render/scroll_plan.hpp"

namespace celldelta {
namespace {

// Checks how moved rows are found between the stored frame and the next, and how the move is
// carried out. A plan holds the first and last row, both included, and a distance that is positive
// for up; there is none when a scroll would not pay. apply makes the move in the stored words,
// while put writes it for the terminal, adding the row offset and one because plans count grid
// rows from zero.
constexpr std::array<std::uint32_t, 2> kBlank{0x20, 0x0000FFFF};

// Basic-layout rows, one string each, padded with blanks to `width`.
std::vector<std::uint32_t> frameOf(const std::vector<std::string>& rows, std::uint32_t width) {
  std::vector<std::uint32_t> words;
  for (const std::string& row : rows) {
    for (std::uint32_t x = 0; x < width; ++x) {
      words.push_back(x < row.size() ? static_cast<unsigned char>(row[x]) : 0x20);
      // Bold falls in the same columns of each row, so a moved row still matches in style, while a
      // padded blank row differs from kBlank.
      words.push_back(0x0000FFFF | (x % 7 == 0 ? 0x10000u : 0));  // now and then bold
    }
  }
  return words;
}

std::optional<scroll::Plan> planFor(const std::vector<std::uint32_t>& next, const std::vector<std::uint32_t>& stored,
                                    std::uint32_t width, std::uint16_t rowOffset = 0) {
  // The height comes from `next` but is used for `stored` too, so both must have the same size:
  // 720 words at width 60 are 6 rows.
  const auto height = static_cast<std::uint32_t>(next.size() / 2 / width);
  scroll::Scratch scratch;
  return scroll::plan({next.data(), width, height, 2}, {stored.data(), width, height, 2}, kBlank, rowOffset,
                      scratch);
}

const std::vector<std::string> kLines{
    "error: the first line of a log", "warning: something else happened here", "note: a third line of text",
    "info: line four with other words", "debug: line five, longer than the others by far", "trace: six",
    "info: seven and the last of them"};

std::vector<std::string> lines(std::size_t from, std::size_t to) {
  return {kLines.begin() + static_cast<long>(from), kLines.begin() + static_cast<long>(to)};
}

TEST(ScrollPlan, FindsTheSpanThatMovedAndHowFar) {
  constexpr std::uint32_t width = 60;
  const auto stored = frameOf(lines(0, 6), width);
  struct Case {
    const char* name;
    std::vector<std::string> next;
    scroll::Plan plan;
  };
  // The span includes the rows a move uncovers. Down by two, stored rows 1 to 3 land on rows 3 to
  // 5, yet the plan starts at 1, and rows 1 and 2 are left to be drawn.
  const Case cases[] = {
      {"a log that moved up a line", lines(1, 7), {0, 5, 1}},
      {"down two lines under a fixed header",
       {kLines[0], "new a", "new b", kLines[1], kLines[2], kLines[3]}, {1, 5, -2}},
      {"up two lines above a fixed status row", {kLines[2], kLines[3], kLines[4], "", "", kLines[5]}, {0, 4, 2}},
  };
  for (const Case& c : cases) {
    const auto p = planFor(frameOf(c.next, width), stored, width);
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(*p, c.plan) << c.name << ": got " << p->top << ".." << p->bottom << " by " << p->distance;
  }
}

TEST(ScrollPlan, LeavesFramesAloneWhenMovingSavesNothing) {
  constexpr std::uint32_t width = 60;
  const auto stored = frameOf(lines(0, 6), width);
  auto sparse = stored;
  sparse[2 * (width + 3)] = 'X';
  sparse[2 * (4 * width + 9)] = 'Y';
  EXPECT_FALSE(planFor(sparse, stored, width)) << "a few cells changed in place";
  EXPECT_FALSE(planFor(stored, stored, width)) << "nothing changed";
  // One short row moved far: drawing it again is cheaper than a scroll.
  const std::vector<std::string> shortRows{"a", "b", "c", "d", "e", "f"};
  const auto shortStored = frameOf(shortRows, 4);
  // "f" goes from row 5 to row 0. Scrolling by region would count 4 + 13 + 6 = 23 bytes, far more
  // than writing one letter again.
  EXPECT_FALSE(planFor(frameOf({"f", "x", "y", "z", "w", "v"}, 4), shortStored, 4));
  EXPECT_FALSE(planFor(frameOf(lines(1, 2), width), frameOf(lines(0, 1), width), width)) << "a single row";
}

TEST(ScrollPlan, MovesTheStoredRowsAsTheTerminalDoes) {
  constexpr std::uint32_t width = 8;
  const auto stored = frameOf({"r0", "r1", "r2", "r3", "r4"}, width);
  const std::vector<std::string> blank{""};
  struct Case {
    scroll::Plan plan;
    std::vector<std::string> after;
  };
  // In the second case only r3 stays in the span: r1 and r2 leave at its top, and rows 0 and 4 lie
  // outside it, untouched.
  const Case cases[] = {
      {{0, 4, 1}, {"r1", "r2", "r3", "r4", ""}},
      {{1, 3, 2}, {"r0", "r3", "", "", "r4"}},
      {{0, 2, -1}, {"", "r0", "r1", "r3", "r4"}},
  };
  for (const Case& c : cases) {
    auto moved = stored;
    scroll::apply(c.plan, moved.data(), width, 2, kBlank);
    auto want = frameOf(c.after, width);
    // Uncovered rows hold the plain blank, with none of the bold of frameOf.
    for (std::uint32_t y = 0; y < c.after.size(); ++y) {
      if (!c.after[y].empty()) continue;
      // Only the style words need replacing, since padding already made the code points spaces. At
      // width 8 the bold columns are 0 and 7.
      for (std::uint32_t x = 0; x < width; ++x) want[2 * (y * width + x) + 1] = kBlank[1];
    }
    EXPECT_EQ(moved, want) << c.plan.top << ".." << c.plan.bottom << " by " << c.plan.distance;
  }
}

TEST(ScrollPlan, WritesTheScrollInTerminalRows) {
  using scroll::Method;
  struct Case {
    scroll::Plan plan;
    std::uint16_t rowOffset;
    Method method;
    std::string bytes;
  };
  // With offset 10, grid rows 2 to 9 are terminal rows 13 to 20, and the lowest three begin at 20
  // - 3 + 1 = 18. A distance of one is written without its number.
  const Case cases[] = {
      {{0, 59, 1}, 0, Method::region, "\x1b[1;60r\x1b[S\x1b[r"},
      {{2, 9, -3}, 10, Method::region, "\x1b[13;20r\x1b[3T\x1b[r"},
      // Up: the top rows deleted, blank rows inserted above the rows below.
      {{0, 59, 1}, 0, Method::lines, "\x1b[1H\x1b[M\x1b[60H\x1b[L"},
      // Down: the bottom rows deleted, blank rows inserted at the top.
      {{2, 9, -3}, 10, Method::lines, "\x1b[18H\x1b[3M\x1b[13H\x1b[3L"},
      {{1, 65534, 2}, 0, Method::lines, "\x1b[2H\x1b[2M\x1b[65534H\x1b[2L"},
  };
  for (const Case& c : cases) {
    // put is given no length, so the buffer must have room for the longest scroll. The count it
    // returns, not a terminator, ends the string.
    char bytes[scroll::kMaxScrollBytes];
    const std::string written(bytes, scroll::put(bytes, c.plan, c.rowOffset, c.method));
    EXPECT_EQ(written, c.bytes);
    // What the plan counts: a pen reset before and a cursor move after.
    EXPECT_EQ(scroll::scrollBytes(c.plan, c.rowOffset, c.method), 4 + written.size() + 6) << c.bytes;
  }
}

}  // namespace
}  // namespace celldelta
