// The compact encoder's rules, each shown on a small frame, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/cell_grid.hpp"
#include "render/compact_encoder.hpp"

namespace celldelta {
namespace {

// Feeds small frames to a renderer with compact output and compares the bytes that come back with
// literal terminal sequences. Compact's update encodes a frame, checks that the renderer now
// stores it, and returns the bytes. The next frame is compared with that stored one, so expected
// bytes depend on the updates before them, and a call whose result is dropped still sets the
// starting point. The last two tests use a renderer directly, for a refusal and for cells of four
// words.
constexpr std::uint32_t kPlain = 0x0000FFFF;
constexpr std::uint32_t kBold = 1u << 16;

// Foreground in bits 0 to 7, background in bits 8 to 15; 255 stands for the terminal's default
// colour. colours(196, 21) is 0x15C4. Nothing is masked, so a value above 255 would spill into the
// next field.
std::uint32_t colours(std::uint32_t fg, std::uint32_t bg) { return fg | bg << 8; }

// Basic-layout frame from rows of text, every cell in `style`.
std::vector<std::uint32_t> rows(const std::vector<std::string>& text, std::uint32_t style = kPlain) {
  std::vector<std::uint32_t> words;
  for (const std::string& row : text) {
    for (const char c : row) {
      words.push_back(static_cast<unsigned char>(c));
      words.push_back(style);
    }
  }
  return words;
}

void setCell(std::vector<std::uint32_t>& frame, std::uint32_t width, std::uint32_t x, std::uint32_t y,
             std::uint32_t cp, std::uint32_t style = kPlain) {
  // Two words per cell, row after row: (30, 10) at width 200 starts at word 4060. Leaving out the
  // style makes the cell plain, whatever it was before.
  frame[2 * (y * width + x)] = cp;
  frame[2 * (y * width + x) + 1] = style;
}

class Compact {
 public:
  Compact(std::uint16_t width, std::uint16_t height, RendererOptions options = {})
      : renderer_(*Renderer::create(width, height, compactOf(options))) {}
  static RendererOptions compactOf(RendererOptions options) {
    options.compact = true;
    return options;
  }
  std::string update(const std::vector<std::uint32_t>& frame) {
    auto update = encodeUpdate(renderer_, frame);
    EXPECT_TRUE(update.has_value());
    if (!update) return "refused";
    const auto stored = renderer_.previousFrame().words();
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), frame.begin())) << "the stored frame is the frame";
    return std::string(update->bytes);
  }
  Renderer& renderer() { return renderer_; }

 private:
  Renderer renderer_;
};

TEST(CompactEncoder, NothingChangedWritesNothing) {
  Compact c(3, 2);
  const auto frame = rows({"abc", "def"});
  EXPECT_EQ(c.update(frame), "\x1b[H\x1b[mabc\x1b[2Hdef") << "after the last column only CUP";
  EXPECT_EQ(c.update(frame), "");
}

TEST(CompactEncoder, OneLetterIsAMoveAResetAndTheLetter) {
  Compact c(200, 60);
  auto frame = rows(std::vector<std::string>(60, std::string(200, '.')));
  c.update(frame);
  setCell(frame, 200, 30, 10, 'x');
  EXPECT_EQ(c.update(frame), "\x1b[11;31H\x1b[mx");
}

TEST(CompactEncoder, OneSgrPerChangeOfStyle) {
  Compact c(3, 1);
  auto frame = rows({"xyz"});
  setCell(frame, 3, 0, 0, 'x', colours(196, 21) | kBold);
  setCell(frame, 3, 1, 0, 'y', colours(196, 21));
  setCell(frame, 3, 2, 0, 'z', colours(196, 255));
  // The empty first parameter counts as 0, so a single sequence resets the pen and sets bold and
  // both colours. Later ones send only the difference: 22 ends bold, 49 restores the default
  // background.
  EXPECT_EQ(c.update(frame), "\x1b[H\x1b[;1;38;5;196;48;5;21mx\x1b[22my\x1b[49mz");
}

TEST(CompactEncoder, ShortMovesAndRewrittenCells) {
  Compact c(20, 3, {.layout = Layout::basic});
  auto frame = rows({"abcdefghij0123456789", "klmnopqrst0123456789", "uvwxyz....0123456789"});
  c.update(frame);
  struct Step {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;  // (x, y) made upper case
    std::string bytes;
  };
  // Steps build on the frame the one before left. The shortest way wins: rewriting "c" takes 1
  // byte where CUF takes 3, but skipping seven cells takes 4 bytes instead of 7. From column 6
  // back to column 3 one row down, CUP takes 6 bytes, CUD and CUB together 7.
  const Step steps[] = {
      {"one unchanged cell between: written again", {{1, 0}, {3, 0}}, "\x1b[1;2H\x1b[mBcD"},
      {"a longer gap: CUF", {{1, 1}, {9, 1}}, "\x1b[2;2H\x1b[mL\x1b[7CT"},
      {"the cell below: CUD", {{5, 0}, {6, 1}}, "\x1b[1;6H\x1b[mF\x1b[BQ"},
      {"back on the row below: CUP is shorter than CUD and CUB", {{4, 0}, {2, 1}}, "\x1b[1;5H\x1b[mE\x1b[2;3HM"},
      {"to the start of the next row: CR LF", {{7, 1}, {0, 2}}, "\x1b[2;8H\x1b[mR\r\nU"},
  };
  for (const Step& s : steps) {
    // This gives upper case for lower-case letters only, so the steps must not name a digit or the
    // same cell twice.
    for (auto [x, y] : s.cells) frame[2 * (y * 20 + x)] -= 0x20;
    EXPECT_EQ(c.update(frame), s.bytes) << s.name;
  }
}

TEST(CompactEncoder, TrailingBlanksAreErasedUnlessColoured) {
  // The erase stops at the grid's edge, unless the grid spans whole rows.
  RendererOptions full;
  full.fullWidth = true;
  Compact spanning(10, 3, full);
  EXPECT_EQ(spanning.update(rows({"ab        ", "cd        ", "          "})),
            "\x1b[H\x1b[mab\x1b[K\r\ncd\x1b[K\r\n\x1b[K");
  Compact c(10, 3);
  auto frame = rows({"ab        ", "cd        ", "          "});
  // 10 columns less the 2 letters leave 8 to erase. Erasing does not move the cursor, which stays
  // short of the last column, so CR LF can still reach the next row.
  EXPECT_EQ(c.update(frame), "\x1b[H\x1b[mab\x1b[8X\r\ncd\x1b[8X\r\n\x1b[10X");
  // A coloured background is drawn, never left to the erase.
  for (std::uint32_t x = 0; x < 10; ++x) setCell(frame, 10, x, 2, ' ', colours(255, 4));
  EXPECT_EQ(c.update(frame), "\x1b[3H\x1b[;48;5;4m          ");
  // A few changed blanks cost less written than erased.
  setCell(frame, 10, 9, 0, 'z');
  // Stores the "z"; without this update the blank put back below would equal the stored cell and
  // nothing would be written.
  c.update(frame);
  setCell(frame, 10, 9, 0, ' ');
  EXPECT_EQ(c.update(frame), "\x1b[1;10H\x1b[m ");
}

std::vector<std::string> logLines(int first, int count, int width) {
  std::vector<std::string> text;
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india"};
  for (int n = first; n < first + count; ++n) {
    std::string line = std::to_string(n) + ":";
    for (int w = 0; line.size() < static_cast<std::size_t>(width); ++w) line += std::string(" ") + words[(n * 7 + w * w) % 9];
    line.resize(static_cast<std::size_t>(width), '.');
    text.push_back(line);
  }
  return text;
}

TEST(CompactEncoder, ScrollsOnlyWholeRowsItOwns) {
  RendererOptions full;
  full.fullWidth = true;
  Compact scrolling(50, 6, full);
  Compact partial(50, 6);
  scrolling.renderer().setRowOffset(2);
  partial.renderer().setRowOffset(2);
  scrolling.renderer().resize(50, 6);
  for (Compact* c : {&scrolling, &partial}) c->update(rows(logLines(0, 6, 50)));
  const auto next = rows(logLines(1, 6, 50));
  const std::string lastRow = logLines(6, 1, 50)[0];
  // Offset 2 puts the six grid rows on terminal rows 3 to 8. Resetting the region also sends the
  // cursor home, so the new last row needs a CUP of its own.
  EXPECT_EQ(scrolling.update(next), "\x1b[m\x1b[3;8r\x1b[S\x1b[r\x1b[8H" + lastRow);
  EXPECT_GT(partial.update(next).size(), 200u) << "without fullWidth every row is drawn again";
}

TEST(CompactEncoder, WindowsConsolesScrollByLinesWithAutowrapOffForTheCorner) {
  RendererOptions windows;
  windows.fullWidth = true;
  windows.windowsConsole = true;
  Compact c(50, 6, windows);
  c.renderer().setRowOffset(2);
  c.renderer().resize(50, 6);
  c.update(rows(logLines(0, 6, 50)));
  const std::string lastRow = logLines(6, 1, 50)[0];
  // Deleting row 3 also pulls up whatever lies below the grid; inserting a row at 8 pushes that
  // back into place.
  EXPECT_EQ(c.update(rows(logLines(1, 6, 50))),
            "\x1b[m\x1b[3H\x1b[M\x1b[8H\x1b[L\x1b[?7l\x1b[8H" + lastRow + "\x1b[?7h");
  // Down by two: two new rows at the top, nothing in the last row drawn;
  // after the last column the cursor is placed afresh.
  auto down = rows(logLines(0, 6, 50));
  // These loops overwrite all of `down`, so its first contents only give it its size. Rows 2 to 5
  // receive rows 0 to 3 of the stored frame, whose last two rows drop out.
  for (std::uint32_t x = 0; x < 50; ++x) setCell(down, 50, x, 0, 'n');
  for (std::uint32_t x = 0; x < 50; ++x) setCell(down, 50, x, 1, 'm');
  const auto before = rows(logLines(1, 6, 50));
  for (std::uint32_t y = 2; y < 6; ++y) {
    for (std::uint32_t x = 0; x < 50; ++x) setCell(down, 50, x, y, before[2 * ((y - 2) * 50 + x)]);
  }
  EXPECT_EQ(c.update(down), "\x1b[m\x1b[7H\x1b[2M\x1b[3H\x1b[2L\x1b[3H" + std::string(50, 'n') +
                                "\x1b[4H" + std::string(50, 'm'));
}

TEST(CompactEncoder, NoScrollAfterTheRowOffsetMovedUntilAFullRedraw) {
  RendererOptions full;
  full.fullWidth = true;
  Compact c(50, 6, full);
  c.update(rows(logLines(0, 6, 50)));
  c.renderer().setRowOffset(1);
  // Text drawn before the offset changed sits one terminal row higher than the renderer now
  // counts, so a scroll could move rows that do not hold what is stored.
  const std::string moved = c.update(rows(logLines(1, 6, 50)));
  EXPECT_EQ(moved.find("\x1b[S"), std::string::npos) << moved;
  // Every cell drawn anew (another style) puts the rows in place again.
  c.update(rows(logLines(1, 6, 50), kBold | 0xFFFF));
  const std::string again = c.update(rows(logLines(2, 6, 50), kBold | 0xFFFF));
  EXPECT_TRUE(again.starts_with("\x1b[m\x1b[2;7r\x1b[S\x1b[r")) << again;
}

TEST(CompactEncoder, RefusesAShortCellArray) {
  RendererOptions options;
  // Compact is not used here because its update would record the refusal as a failure. "ab" gives
  // 4 words; three cells need 6.
  options.compact = true;
  auto renderer = Renderer::create(3, 1, options);
  const auto frame = rows({"ab"});
  const auto refused = encodeUpdate(*renderer, frame);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(std::get<CellArrayTooShort>(refused.error()).needed, 6u);
  EXPECT_EQ(renderer->previousFrame().words()[0], 0xFFFFFFFF) << "nothing stored";
}

}  // namespace
}  // namespace celldelta

namespace celldelta {
namespace {

TEST(CompactEncoder, LinksSwitchWithoutACloseAndEndClosed) {
  RendererOptions options;
  options.layout = Layout::rgb;
  options.compact = true;
  auto renderer = Renderer::create(4, 1, options);
  const std::uint32_t a = *renderer->hyperlink("https://a.example/");
  const std::uint32_t b = *renderer->hyperlink("https://b.example/");
  const std::uint32_t cluster = *renderer->grapheme("\U0001F1EF\U0001F1F5");
  // a, b in two links, a flag cluster of two columns, its right half.
  const std::vector<std::uint32_t> frame{'a', a, 0, 0, 'b', b, 0, 0, cluster, 0, 0, 0, WIDE_CONTINUATION, 0, 0, 0};
  const auto update = encodeUpdate(*renderer, frame);
  ASSERT_TRUE(update.has_value());
  // The cluster has no link, so the open one is closed before it. Both its columns are erased
  // first, and the continuation cell writes nothing itself.
  EXPECT_EQ(update->bytes, "\x1b[H\x1b[m\x1b]8;;https://a.example/\x1b\\a\x1b]8;;https://b.example/\x1b\\b"
                           "\x1b]8;;\x1b\\\x1b[2X\U0001F1EF\U0001F1F5");
}

}  // namespace
}  // namespace celldelta
