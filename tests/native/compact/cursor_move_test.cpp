// The shortest cursor move, and the moves it must never use.
#include <gtest/gtest.h>

#include <string>

#include "render/cursor_move.hpp"

namespace celldelta {
namespace {

using cursor::Position;
using cursor::Rows;

// Rows and columns count from 0. Each call also checks that moveCost foretells the exact number of
// bytes putMove writes.
std::string move(Position from, std::uint32_t row, std::uint32_t column, Rows rows = {}) {
  char bytes[cursor::kMaxMoveBytes];
  std::string written(bytes, cursor::putMove(bytes, from, row, column, rows));
  EXPECT_EQ(written.size(), cursor::moveCost(from, row, column, rows)) << "cost of " << written;
  return written;
}

TEST(CursorMove, TakesTheShortestForm) {
  const Position unknown;
  // A known position: row 5, column 10.
  const Position at{true, 5, 10};
  struct Case {
    const char* name;
    Position from;
    std::uint32_t row, column;
    Rows rows;
    std::string bytes;
  };
  // Ties and near misses decide most of these forms. From column 10 to 1, CUB and CHA both take
  // four bytes and CUB is kept. From column 150 to 2, CHA takes four against six for CUB; to
  // column 99, CUB takes five against six. In the wrapping case the terminal row is 65530 + 6 + 1
  // = 65537, which becomes 1 modulo 65536, so a relative move would not lead to the same row.
  const Case cases[] = {
      {"unknown: absolute", unknown, 5, 10, {}, "\x1b[6;11H"},
      {"unknown, column 0: the column left out", unknown, 5, 0, {}, "\x1b[6H"},
      {"unknown, top left", unknown, 0, 0, {}, "\x1b[H"},
      {"row offset in absolute moves", unknown, 0, 0, {3, true}, "\x1b[4H"},
      {"there already", at, 5, 10, {}, ""},
      {"forward by one", at, 5, 11, {}, "\x1b[C"},
      {"forward by twelve", at, 5, 22, {}, "\x1b[12C"},
      {"back by two", at, 5, 8, {}, "\x1b[2D"},
      {"to column 0: CR", at, 5, 0, {}, "\r"},
      {"a tie keeps the relative move", at, 5, 1, {}, "\x1b[9D"},
      {"next row start: CR LF", at, 6, 0, {}, "\r\n"},
      {"two rows down at column 0", at, 7, 0, {}, "\r\n\n"},
      {"from column 0 to column 0: LF alone", {true, 5, 0}, 6, 0, {}, "\n"},
      {"down, same column: CUD, never a bare LF", at, 6, 10, {}, "\x1b[B"},
      {"up and back", at, 4, 9, {}, "\x1b[A\x1b[D"},
      {"far away: absolute", at, 40, 100, {}, "\x1b[41;101H"},
      {"rows that wrap: absolute only", at, 6, 10, {65530, false}, "\x1b[1;11H"},
      {"far back to a small column: CHA", {true, 5, 150}, 5, 2, {}, "\x1b[3G"},
      {"far back to a large column: CUB", {true, 5, 150}, 5, 99, {}, "\x1b[51D"},
  };
  for (const Case& c : cases) EXPECT_EQ(move(c.from, c.row, c.column, c.rows), c.bytes) << c.name;
}

}  // namespace
}  // namespace celldelta
