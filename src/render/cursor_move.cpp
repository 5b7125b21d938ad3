/*
 * Prices the possible cursor moves by byte count and writes the cheapest. plan starts from the
 * cost of an absolute position and replaces it only with a relative move that is strictly shorter,
 * pairing a row change with the best move along the row. moveCost returns the price and putMove
 * runs the same plan again to write it, so nothing is kept between calls. Each cost function must
 * count exactly the bytes its writer puts out, or the choice and the reported cost go wrong.
 */
#include "render/cursor_move.hpp"

#include <charconv>
#include <cstring>
#include <utility>

namespace celldelta::cursor {
namespace {

std::size_t digits(std::uint32_t n) {
  std::size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// "\e[nX", with n left out when it is 1 (every one of these moves by 1 then).
std::size_t stepCost(std::uint32_t n) { return n == 1 ? 3 : 3 + digits(n); }

char* putStep(char* out, std::uint32_t n, char final) {
  *out++ = '\x1b';
  *out++ = '[';
  // Ten characters hold any 32-bit number, so the conversion cannot run out of room.
  if (n != 1) out = std::to_chars(out, out + 10, n).ptr;
  *out++ = final;
  return out;
}

// CUP: "\e[{row}H" for column 1, "\e[H" for the top-left cell, else "\e[{row};{column}H".
std::uint32_t terminalRow(std::uint32_t row, const Rows& rows) {
  return static_cast<std::uint16_t>(row + rows.offset + 1);
}

std::size_t absoluteCost(std::uint32_t row, std::uint32_t column, const Rows& rows) {
  const std::uint32_t y = terminalRow(row, rows);
  // Terminal row 7 at column 0 is "\e[7H", 4 bytes; at column 11 it is "\e[7;12H", 4 + 1 + 2 = 7
  // bytes.
  if (column == 0) return y == 1 ? 3 : 3 + digits(y);
  return 4 + digits(y) + digits(column + 1);
}

char* putAbsolute(char* out, std::uint32_t row, std::uint32_t column, const Rows& rows) {
  const std::uint32_t y = terminalRow(row, rows);
  *out++ = '\x1b';
  *out++ = '[';
  // The row may be left out only together with the column: row 1 is still written when a column
  // follows.
  if (column != 0 || y != 1) out = std::to_chars(out, out + 10, y).ptr;
  if (column != 0) {
    *out++ = ';';
    out = std::to_chars(out, out + 10, column + 1).ptr;
  }
  *out++ = 'H';
  return out;
}

// Moves within one row, and the ways to change rows keeping the column.
enum class Across : std::uint8_t { none, forward, back, carriageReturn, returnForward, toColumn };
enum class Down : std::uint8_t { none, down, up, newlines, returnNewlines };

// As constructed it stands for the absolute move, for which down and across are not read.
struct Plan {
  bool absolute = true;
  Down down = Down::none;
  Across across = Across::none;
  std::size_t cost = 0;
};

// The differences are unsigned, so forward needs to > from and back needs from > to.
std::size_t acrossCost(Across a, std::uint32_t from, std::uint32_t to) {
  switch (a) {
    case Across::none: return 0;
    case Across::forward: return stepCost(to - from);
    case Across::back: return stepCost(from - to);
    case Across::carriageReturn: return 1;
    case Across::returnForward: return 1 + stepCost(to);
    case Across::toColumn: return stepCost(to + 1);
  }
  return 0;
}

// The cheapest move within a row from column `from` to `to`.
std::pair<Across, std::size_t> bestAcross(std::uint32_t from, std::uint32_t to) {
  if (from == to) return {Across::none, 0};
  Across candidates[3];
  std::size_t count = 0;
  candidates[count++] = to > from ? Across::forward : Across::back;
  // Column 0 takes the bare carriage return, because a forward step of 0 would not stand still on
  // common terminals.
  candidates[count++] = to == 0 ? Across::carriageReturn : Across::returnForward;
  candidates[count++] = Across::toColumn;
  std::pair<Across, std::size_t> best{candidates[0], acrossCost(candidates[0], from, to)};
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t cost = acrossCost(candidates[i], from, to);
    // A tie keeps the earlier candidate. From column 50 to 3, back 47 costs 5, return and forward
    // 3 costs 5, and column 4 costs 4, so toColumn wins.
    if (cost < best.second) best = {candidates[i], cost};
  }
  return best;
}

// A newline chain is worth a look only for a few rows.
constexpr std::uint32_t kLongestChain = 8;

Plan plan(const Position& from, std::uint32_t row, std::uint32_t column, const Rows& rows) {
  Plan best;
  best.cost = absoluteCost(row, column, rows);
  if (!from.known) return best;
  const auto consider = [&](Down down, std::size_t downCost, std::uint32_t columnAfter) {
    auto [across, acrossBytes] = bestAcross(columnAfter, column);
    // columnAfter is where the vertical part leaves the cursor, so the horizontal part is priced
    // from there.
    if (downCost + acrossBytes < best.cost) best = {false, down, across, downCost + acrossBytes};
  };
  if (row == from.row) {
    consider(Down::none, 0, from.column);
  } else if (rows.relativeMoves) {
    if (row > from.row) {
      const std::uint32_t n = row - from.row;
      consider(Down::down, stepCost(n), from.column);
      // An absolute move to column 0 costs at most 3 + 5 = 8 bytes, so a longer chain could never
      // win.
      if (n <= kLongestChain && column == 0) {
        if (from.column == 0) consider(Down::newlines, n, 0);
        consider(Down::returnNewlines, 1 + n, 0);
      }
    } else {
      consider(Down::up, stepCost(from.row - row), from.column);
    }
  }
  return best;
}

}  // namespace

std::size_t moveCost(const Position& from, std::uint32_t row, std::uint32_t column, const Rows& rows) {
  if (from.known && from.row == row && from.column == column) return 0;
  return plan(from, row, column, rows).cost;
}

char* putMove(char* out, const Position& from, std::uint32_t row, std::uint32_t column, const Rows& rows) {
  if (from.known && from.row == row && from.column == column) return out;
  const Plan p = plan(from, row, column, rows);
  if (p.absolute) return putAbsolute(out, row, column, rows);
  std::uint32_t at = from.column;
  switch (p.down) {
    case Down::none: break;
    case Down::down: out = putStep(out, row - from.row, 'B'); break;
    case Down::up: out = putStep(out, from.row - row, 'A'); break;
    case Down::returnNewlines:
      *out++ = '\r';
      [[fallthrough]];
    case Down::newlines:
      for (std::uint32_t n = row - from.row; n > 0; --n) *out++ = '\n';
      // Both newline chains end in column 0, whatever column they started from.
      at = 0;
      break;
  }
  switch (p.across) {
    case Across::none: break;
    case Across::forward: out = putStep(out, column - at, 'C'); break;
    case Across::back: out = putStep(out, at - column, 'D'); break;
    case Across::carriageReturn: *out++ = '\r'; break;
    case Across::returnForward:
      *out++ = '\r';
      out = putStep(out, column, 'C');
      break;
    case Across::toColumn: out = putStep(out, column + 1, 'G'); break;
  }
  return out;
}

}  // namespace celldelta::cursor
