// The windowsConsole option byte for byte: autowrap off around an update
// that may write the grid's bottom-right cell, in every encoder; nothing
// added to any other update; the same bytes otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/frame_encoder.hpp"
#include "render/glyph.hpp"

namespace celldelta {
namespace {

// Feeds the same frames to two renderers that differ only in windowsConsole and compares their
// updates. The autowrap sequences are cut out of the one update before it is compared with the
// other, so any further difference shows. Both renderers must see every frame in the same order,
// because each update depends on the frame stored before it. The last test covers grids with
// nothing to write.
constexpr std::uint32_t kPlain = 0x0000FFFF;
// Private mode 7 is the terminal's autowrap: l switches it off and h switches it on.
const std::string kOff = "\x1b[?7l";
const std::string kOn = "\x1b[?7h";

// A grid of `width` x 2 cells holding 'a', 'b', ... in the basic or rgb layout.
std::vector<std::uint32_t> letters(std::uint32_t width, Layout layout) {
  // The second word of a cell is its style, where default colours are 0xFFFF in the basic layout
  // but 0 in the rgb one. At width 10 the last row reads "klmnopqrst", which the test searches
  // for.
  const std::uint32_t words = wordsPerCell(layout);
  std::vector<std::uint32_t> frame(std::size_t{2} * width * words, 0);
  for (std::uint32_t i = 0; i < 2 * width; ++i) {
    frame[i * words] = 'a' + i % 26;
    frame[i * words + 1] = layout == Layout::basic ? kPlain : 0;
  }
  return frame;
}

// A refused frame gives "refused" and not an empty string, since the compact encoder returns an
// empty update for an unchanged frame.
std::string update(Renderer& r, const std::vector<std::uint32_t>& frame) {
  auto bytes = encodeFrame(r, frame);
  EXPECT_TRUE(bytes);
  return bytes ? std::string(*bytes) : std::string("refused");
}

// Each pass shortens the string, so the loop ends, provided that piece is not empty: an empty one
// would be found forever.
std::string without(std::string s, const std::string& piece) {
  for (auto at = s.find(piece); at != std::string::npos; at = s.find(piece)) s.erase(at, piece.size());
  return s;
}

struct Encoder {
  const char* name;
  RendererOptions options;
};

// Leaves windowsConsole at its default; the test sets it on a copy of these options.
RendererOptions optionsOf(Layout layout, ColorDepth colors, bool compact, bool synchronized) {
  RendererOptions o;
  o.layout = layout;
  o.colors = colors;
  o.compact = compact;
  o.synchronized = synchronized;
  return o;
}

const Encoder kEncoders[] = {
    {"basic", optionsOf(Layout::basic, ColorDepth::truecolor, false, false)},
    {"basic, 16 colours", optionsOf(Layout::basic, ColorDepth::palette16, false, false)},
    {"rgb", optionsOf(Layout::rgb, ColorDepth::truecolor, false, false)},
    {"synchronized", optionsOf(Layout::basic, ColorDepth::truecolor, false, true)},
    {"compact", optionsOf(Layout::basic, ColorDepth::truecolor, true, false)},
    {"compact rgb", optionsOf(Layout::rgb, ColorDepth::truecolor, true, false)},
};

// One change after a first frame, whose update does or does not get the
// autowrap sequences.
struct Change {
  const char* name;
  std::uint32_t column;  // in the last row of a 10-column grid
  std::uint32_t cp;
  bool nextIsContinuation;  // the cell after it becomes the right half
  bool wrapsOff;
};

// The rows differ in how the corner can be reached: directly, as a right half, by the width of a
// character, or by redrawing neighbours. The last one changes 'j' in the first row and must add
// nothing.
const Change kChanges[] = {
    {"the corner itself", 9, 'Z', false, true},
    {"a wide character ending in the corner", 8, 0x4E2D, true, true},
    {"U+17D8 five columns before the end (its spaces reach the corner)", 5, 0x17D8, false, true},
    {"the first cell of the last row (a cluster redrawn over its neighbours may reach the corner)", 0, 'Z', false, true},
    {"the first row's last cell", 9 + 100, 'Z', false, false},
};

TEST(WindowsConsole, AutowrapIsOffOnlyAroundUpdatesThatMayWriteTheCorner) {
  constexpr std::uint32_t width = 10;
  for (const Encoder& e : kEncoders) {
    RendererOptions windows = e.options;
    windows.windowsConsole = true;
    auto plain = *Renderer::create(width, 2, e.options);
    auto console = *Renderer::create(width, 2, windows);
    const std::uint32_t words = wordsPerCell(e.options.layout);
    const auto first = letters(width, e.options.layout);
    const std::string full = update(console, first);
    EXPECT_EQ(without(without(full, kOff), kOn), update(plain, first)) << e.name;
    // With the sequence absent both searches give npos and this passes, but the next comparison
    // then fails, as npos is the largest value.
    EXPECT_EQ(full.find(kOff), full.rfind(kOff)) << e.name << ": once";
    EXPECT_LT(full.find(kOff), full.find("klmn")) << e.name;
    EXPECT_GT(full.find(kOn), full.find("klmnopqrst")) << e.name;
    for (const Change& c : kChanges) {
      auto next = first;
      // 100 and up name the first row.
      const std::uint32_t i = c.column >= 100 ? c.column - 100 : width + c.column;
      next[i * words] = c.cp;
      if (c.nextIsContinuation) next[(i + 1) * words] = WIDE_CONTINUATION;
      const std::string withOption = update(console, next);
      const std::string reference = update(plain, next);
      const std::string label = std::string(e.name) + ", " + c.name;
      if (c.wrapsOff) {
        ASSERT_TRUE(withOption.find(kOff) != std::string::npos) << label << ": " << withOption;
        // Autowrap must come back on at the very end, or before the 8 bytes of ESC[?2026l when the
        // update is synchronized.
        EXPECT_EQ(withOption.rfind(kOn), withOption.size() - kOn.size() - (e.options.synchronized ? 8 : 0)) << label;
        EXPECT_EQ(without(without(withOption, kOff), kOn), reference) << label;
      } else {
        EXPECT_EQ(withOption, reference) << label;
      }
      // Puts both renderers back to the first frame, so that each change is the only difference in
      // its update.
      update(console, first);
      update(plain, first);
    }
  }
}

// A 0 x 0 grid has no corner cell. In the 3 x 1 grid the only row is also the last, so the first
// update may write the corner, but the repeated frame leaves just the reset, or nothing at all
// when compact.
TEST(WindowsConsole, AnEmptyOrUnchangedFrameGetsNothing) {
  RendererOptions windows;
  windows.windowsConsole = true;
  auto empty = *Renderer::create(0, 0, windows);
  EXPECT_EQ(update(empty, {}), "\x1b[0m");
  auto r = *Renderer::create(3, 1, windows);
  const std::vector<std::uint32_t> frame{'a', kPlain, 'b', kPlain, 'c', kPlain};
  update(r, frame);
  EXPECT_EQ(update(r, frame), "\x1b[0m");
  windows.compact = true;
  auto compact = *Renderer::create(3, 1, windows);
  update(compact, frame);
  EXPECT_EQ(update(compact, frame), "");
}

}  // namespace
}  // namespace celldelta
