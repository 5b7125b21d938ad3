#pragma once
// The shortest way to put the cursor on a grid cell: an absolute position
// (CUP), or from a known position CR, CR LF, CUF/CUB/CUU/CUD (CSI n C/D/A/B)
// and CHA (CSI n G), alone or one vertical and one horizontal move together.
//
// Rules that keep every move exact whatever the terminal does:
// - after the last column has been written the position is unknown (some
//   terminals wrap at once, others wait), so only CUP follows it;
// - a bare LF is used only where it is also right when the terminal turns it
//   into CR LF (output post-processing left on): from column 0 to column 0;
// - relative row moves only while no grid row's terminal row wraps past
//   65535, where CUP's row number wraps and a relative move would not.
#include <cstddef>
#include <cstdint>

namespace celldelta::cursor {

struct Position {
  bool known = false;
  std::uint32_t row = 0;  // grid row
  std::uint32_t column = 0;
};

// Where grid rows are drawn.
struct Rows {
  std::uint16_t offset = 0;  // terminal row of grid row 0, counted from 0
  bool relativeMoves = true;  // false when a grid row's terminal row wraps
};

// The most bytes a move can take: CUD or CUU with five digits, then CUF with five.
inline constexpr std::size_t kMaxMoveBytes = 24;

// The bytes of the shortest move from `from` to the cell (row, column).
std::size_t moveCost(const Position& from, std::uint32_t row, std::uint32_t column, const Rows& rows);

// Writes that move (nothing when the cursor is there already); needs
// kMaxMoveBytes of room.
char* putMove(char* out, const Position& from, std::uint32_t row, std::uint32_t column, const Rows& rows);

}  // namespace celldelta::cursor
