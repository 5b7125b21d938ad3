// The renderer record across calls: sizes, resize, row offset, refused arrays,
// allocation failure, and a seeded property test over random frame sequences.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cells.hpp"
#include "render/frame_encoder.hpp"
#include "render/utf16.hpp"

namespace celldelta {
namespace {

using test::cells;

// Copies the words into a vector of their own, so a test can compare the stored frame with an
// expected array by value.
std::vector<std::uint32_t> stored(const Renderer& r) {
  auto words = r.previousFrame().words();
  return {words.begin(), words.end()};
}

// Six cells of two words each give the 12 words. All ones is also a value that an incoming cell
// may hold, and such a cell counts as unchanged against a fresh frame.
TEST(Renderer, FreshFrameIsAllOnesAndSizedByTheGrid) {
  auto r = Renderer::create(3, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width(), 3);
  EXPECT_EQ(r->height(), 2);
  EXPECT_EQ(r->rowOffset(), 0);
  EXPECT_EQ(stored(*r), std::vector<std::uint32_t>(12, 0xFFFFFFFF));
}

TEST(Renderer, ZeroSizedGridReadsNoCells) {
  // Braced integers deduce pairs of int, hence the narrowing casts below. Either dimension being
  // zero leaves no cells, so an empty array is long enough and the update is the reset alone.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    auto r = Renderer::create(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->previousFrame().words().empty());
    auto update = encodeFrame(*r, {});
    ASSERT_TRUE(update);
    EXPECT_EQ(*update, "\x1b[0m");
  }
}

TEST(Renderer, ResizeForcesFullRedrawAndKeepsRowOffset) {
  auto r = Renderer::create(2, 1);
  ASSERT_TRUE(r);
  const auto frame = cells({{'a'}, {'b'}});
  ASSERT_TRUE(encodeFrame(*r, frame));
  r->setRowOffset(4);
  ASSERT_TRUE(r->resize(2, 1));  // same size still discards the stored frame
  EXPECT_EQ(r->rowOffset(), 4);
  // Rows are numbered from 1 in the cursor sequence, so offset 4 puts grid row 0 on row 5. Both
  // cells appear although they equal the frame sent before the resize.
  EXPECT_EQ(encodeFrame(*r, frame).value(), "\x1b[0m\x1b[5;1Hab");

  ASSERT_TRUE(r->resize(1, 3));
  EXPECT_EQ(r->width(), 1);
  EXPECT_EQ(r->height(), 3);
  EXPECT_EQ(stored(*r), std::vector<std::uint32_t>(6, 0xFFFFFFFF));
}

// A new offset does not discard the stored frame, so the three unchanged cells are not sent again
// at their new rows. The changed cell is in grid row 1, column 1: row 1 + 10 + 1 = 12, column 2.
TEST(Renderer, RowOffsetMovesOnlyTheChangedCells) {
  auto r = Renderer::create(2, 2);
  ASSERT_TRUE(r);
  ASSERT_TRUE(encodeFrame(*r, cells({{'a'}, {'b'}, {'c'}, {'d'}})));
  r->setRowOffset(10);
  EXPECT_EQ(encodeFrame(*r, cells({{'a'}, {'b'}, {'c'}, {'D'}})).value(), "\x1b[0m\x1b[12;2HD");
}

TEST(Renderer, ShortCellArrayIsRefusedBeforeAnyCellIsCompared) {
  auto r = Renderer::create(2, 2);
  ASSERT_TRUE(r);
  const auto full = cells({{'a'}, {'b'}, {'c'}, {'d'}});
  // The grid needs 2 x 2 x 2 = 8 words; seven end between the two words of the last cell.
  auto refused = encodeFrame(*r, std::span(full).first(7));
  ASSERT_FALSE(refused);
  const auto& tooShort = std::get<CellArrayTooShort>(refused.error());
  EXPECT_EQ(tooShort.needed, 8u);
  EXPECT_EQ(tooShort.actual, 7u);
  // The first three cells are complete and differ from a fresh frame, so any of them taken in
  // before the length check would show here.
  EXPECT_EQ(stored(*r), std::vector<std::uint32_t>(8, 0xFFFFFFFF));
}

TEST(Renderer, WordsBeyondTheGridAreIgnoredAndNotStored) {
  auto r = Renderer::create(1, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(encodeFrame(*r, cells({{'a'}, {'b'}, {'c'}})).value(), "\x1b[0m\x1b[1;1Ha");
  EXPECT_EQ(stored(*r), cells({{'a'}}));
  // Only a word past the grid's single cell differs from the previous call, so nothing is drawn.
  EXPECT_EQ(encodeFrame(*r, cells({{'a'}, {'x'}})).value(), "\x1b[0m");
}

TEST(Renderer, UnallocatableFrameIsAnErrorAndResizeLeavesTheRecord) {
  // 65535 x 65535 cells need 34 GB of frame storage.
  auto huge = Renderer::create(65535, 65535);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().width, 65535);
  EXPECT_EQ(huge.error().height, 65535);

  auto r = Renderer::create(2, 1);
  ASSERT_TRUE(r);
  ASSERT_TRUE(encodeFrame(*r, cells({{'a'}, {'b'}})));
  auto failed = r->resize(65535, 65535);
  ASSERT_FALSE(failed);
  // Size and stored frame must still belong together after the failure, since the next encode
  // compares against both.
  EXPECT_EQ(r->width(), 2);
  EXPECT_EQ(r->height(), 1);
  EXPECT_EQ(stored(*r), cells({{'a'}, {'b'}}));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Run in a child whose address space is capped just above what it already
// uses, so that the update of a full redraw of a large grid cannot grow.
TEST(Renderer, UpdateThatCannotBeAllocatedIsAnErrorAndForcesAFullRedraw) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more than the cap";
  constexpr std::uint16_t kWidth = 2000, kHeight = 1000;
  // The cap applies to a whole process, so a child takes it and the remaining tests keep their
  // memory. The child reports through exit codes, because a failed assertion there would not reach
  // the parent, and leaves with _exit to skip the exit handlers and stream buffers inherited from
  // it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The renderer and the frame are allocated before memory use is measured, which leaves the
    // growth of the update as the large allocation under the cap.
    auto r = Renderer::create(kWidth, kHeight);
    std::vector<std::uint32_t> frame(2 * cellCount(kWidth, kHeight));
    for (std::size_t i = 0; i < frame.size(); i += 2) {
      frame[i] = 0x1F600;                      // 4 bytes of UTF-8 each
      // Bits 16-23 hold the attributes and bits 0-7 the foreground, which runs from 0 to 199 and
      // repeats. Neighbouring cells never share a colour, so no cell can continue the style of the
      // one before.
      frame[i + 1] = 0xFF0000 | (i / 2 % 200);  // every attribute, a new colour each cell
    }
    // A full redraw needs about 100 MB of update; leave it 40 MB.
    std::ifstream status("/proc/self/statm");
    std::size_t pages = 0;
    // The first field of statm is the total program size in pages, the same quantity that
    // RLIMIT_AS limits.
    status >> pages;
    const rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (40u << 20);
    const rlimit limit{cap, cap};
    if (!r || setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
    auto failed = encodeFrame(*r, frame);
    // A successful encode must be ruled out first, since error() may be read only when there is no
    // value.
    if (failed || !std::holds_alternative<UpdateAllocationError>(failed.error())) _exit(11);
    const auto& noMemory = std::get<UpdateAllocationError>(failed.error());
    if (noMemory.width != kWidth || noMemory.height != kHeight) _exit(12);
    const auto words = r->previousFrame().words();
    // The caller never received the update, so cells left stored from it would count as already
    // drawn and be missing from the next frame.
    if (!std::ranges::all_of(words, [](std::uint32_t w) { return w == 0xFFFFFFFF; })) _exit(13);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells a normal exit from death by a signal; the exit code has a meaning only in the first
  // case.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setup, 11: no allocation error, 12: wrong size, "
                                       "13: stored frame not fresh";
}

// Decodes strictly: besides malformed bytes it rejects overlong forms, surrogates and values above
// 0x10FFFF.
bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length; a stray continuation byte gives 0. For example
    // 0xE4 >> 4 is 14, so three bytes follow from that lead byte, itself included.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // The mask keeps the payload of the lead byte. For E4 B8 AD: 0xE4 & 0x0F = 4, then 0x138, then
    // 0x4E2D.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Smallest value that needs each length, indexed by length. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

std::uint32_t randomCodePoint(std::mt19937& rng) {
  static const std::uint32_t kPool[] = {'a', 'Z', ' ', 0, 0x7F, 0xA0, 0xE9, 0x301, 0x4E2D, 0x1F600,
                                        0x17D8, 0xD800, 0x110000, 0x110001, 0xFFFFFFFF, 0x10FFFF};
  // The distribution includes both bounds, hence the size minus one.
  return kPool[std::uniform_int_distribution<std::size_t>(0, std::size(kPool) - 1)(rng)];
}

// Random frames that reuse the previous frame's cells most of the time, so
// that every run mixes unchanged stretches, sparse and dense changes.
// Every cell in a colour of its own: about a dozen bytes of update per cell.
std::vector<std::uint32_t> colourful(std::uint64_t count, std::uint32_t shift) {
  std::vector<std::uint32_t> words;
  for (std::uint64_t i = 0; i < count; ++i) {
    words.push_back('a' + static_cast<std::uint32_t>(i % 26));
    // The remainder stays within 0-254, so the default colour 255 never occurs. Shifts 0 and 1
    // give every cell a different style, so going from one frame to the other redraws the whole
    // grid.
    words.push_back(static_cast<std::uint32_t>((i + shift) % 255));
  }
  return words;
}

TEST(Renderer, UpdateBufferIsKeptForLargeUpdatesAndGivenBackWhenTheyStop) {
  constexpr std::uint16_t kWidth = 500;
  constexpr std::uint16_t kHeight = 200;
  constexpr std::size_t kSmall = 64 * 1024;
  auto r = Renderer::create(kWidth, kHeight);
  ASSERT_TRUE(r);
  const auto first = colourful(std::uint64_t{kWidth} * kHeight, 0);
  const auto second = colourful(std::uint64_t{kWidth} * kHeight, 1);
  ASSERT_GT(encodeFrame(*r, first).value().size(), 1'000'000u);
  ASSERT_GT(encodeFrame(*r, second).value().size(), 1'000'000u);
  // Updates of the same order keep the one buffer: no fresh pages per frame.
  const std::size_t capacity = r->updateBuffer().capacity();
  const char* storage = r->updateBuffer().data();
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(encodeFrame(*r, frame % 2 == 0 ? first : second));
    EXPECT_EQ(r->updateBuffer().data(), storage);
  }
  EXPECT_EQ(r->updateBuffer().capacity(), capacity);
  // Eight bytes of stored frame per cell, 800,000 here, plus the update buffer.
  EXPECT_EQ(r->retainedBytes(), std::size_t{kWidth} * kHeight * 8 + capacity);

  // A run of tiny updates: the buffer shrinks to what they need.
  auto tiny = second;
  for (int frame = 0; frame < 20; ++frame) {
    // Alternating two letters makes each frame differ from the stored one in exactly one cell. The
    // loop above ended on the second frame, so the first tiny update is small too.
    tiny[0] = 'A' + static_cast<std::uint32_t>(frame % 2);
    ASSERT_LT(encodeFrame(*r, tiny).value().size(), 40u);
  }
  EXPECT_LE(r->updateBuffer().capacity(), kSmall);

  // Resize gives it back at once, and tiny frames do not bring it back.
  ASSERT_TRUE(encodeFrame(*r, first));
  ASSERT_GT(r->updateBuffer().capacity(), 1'000'000u);
  ASSERT_TRUE(r->resize(2, 1));
  EXPECT_LE(r->updateBuffer().capacity(), kSmall);
  EXPECT_LE(r->retainedBytes(), 16 + kSmall);
  for (int frame = 0; frame < 100; ++frame) {
    // Three letters in turn keep one cell changing, so each of these frames writes more than the
    // reset.
    ASSERT_TRUE(encodeFrame(*r, cells({{'a' + static_cast<std::uint32_t>(frame % 3)}, {'b'}})));
  }
  EXPECT_LE(r->updateBuffer().capacity(), kSmall);
}

// The UTF-16 form of large updates follows the update buffer: counted while
// it is kept, given back after a run of small updates and on resize.
TEST(Renderer, Utf16BufferIsCountedAndGivenBackWithTheUpdateBuffer) {
  constexpr std::uint16_t kWidth = 500;
  constexpr std::uint16_t kHeight = 200;
  constexpr std::size_t kSmall = 64 * 1024;
  auto r = Renderer::create(kWidth, kHeight);
  ASSERT_TRUE(r);
  const auto first = colourful(std::uint64_t{kWidth} * kHeight, 0);
  const auto second = colourful(std::uint64_t{kWidth} * kHeight, 1);
  // Copied, because the text is widened again after later encodes have reused the update buffer.
  const std::string large(encodeFrame(*r, first).value());
  widenUtf8(large, r->utf16Buffer());
  const std::size_t units = r->utf16Buffer().capacity();
  ASSERT_GT(units, 1'000'000u);
  // Capacity is counted in 16-bit units, hence twice its value in bytes.
  EXPECT_EQ(r->retainedBytes(), std::size_t{kWidth} * kHeight * 8 + r->updateBuffer().capacity() + 2 * units);

  auto tiny = second;
  // Stores the frame that the tiny ones are derived from; otherwise the first of them would differ
  // from the stored frame in every cell and give a large update.
  ASSERT_TRUE(encodeFrame(*r, second));
  for (int frame = 0; frame < 20; ++frame) {
    tiny[0] = 'A' + static_cast<std::uint32_t>(frame % 2);
    // Nothing is widened in this loop, so the encodes alone must release the UTF-16 buffer.
    ASSERT_TRUE(encodeFrame(*r, tiny));
  }
  EXPECT_LE(r->utf16Buffer().capacity() * 2, kSmall);

  // Fills the buffer again so that the resize has something to give back.
  widenUtf8(large, r->utf16Buffer());
  ASSERT_TRUE(r->resize(2, 1));
  EXPECT_LE(r->utf16Buffer().capacity() * 2, kSmall);
  EXPECT_LE(r->retainedBytes(), 16 + kSmall);
}

TEST(Renderer, RandomFrameSequencesKeepTheUpdateInvariants) {
  // A fixed seed repeats the same sequences on every run. Heights are halved to 0-20, and a zero
  // in either dimension gives empty grids as well.
  std::mt19937 rng(20261220);
  for (int sequence = 0; sequence < 40; ++sequence) {
    std::uniform_int_distribution<int> size(0, 40);
    auto r = Renderer::create(static_cast<std::uint16_t>(size(rng)), static_cast<std::uint16_t>(size(rng) / 2));
    ASSERT_TRUE(r);
    std::vector<std::uint32_t> frame;
    for (int step = 0; step < 12; ++step) {
      if (rng() % 6 == 0) {
        ASSERT_TRUE(r->resize(static_cast<std::uint16_t>(size(rng)), static_cast<std::uint16_t>(size(rng) / 2)));
      }
      if (rng() % 4 == 0) r->setRowOffset(static_cast<std::uint16_t>(rng()));
      // Kept words stay at their index, so a new width moves cells to other positions. Added cells
      // are zero, which differs from a fresh frame.
      frame.resize(2 * cellCount(r->width(), r->height()), 0);
      // Ranges from 1, where every cell is replaced, to 50, where about one in fifty is.
      const unsigned changeOneIn = 1 + rng() % 50;
      for (std::size_t i = 0; i < frame.size(); i += 2) {
        if (rng() % changeOneIn != 0) continue;
        frame[i] = randomCodePoint(rng);
        frame[i + 1] = static_cast<std::uint32_t>(rng());
      }
      auto update = encodeFrame(*r, frame);
      ASSERT_TRUE(update);
      ASSERT_TRUE(update->starts_with("\x1b[0m"));
      ASSERT_TRUE(validUtf8(*update));
      // Cells are stored as given, even those drawn as a space; otherwise they would differ again
      // and the repeated encode below would send more than the reset.
      ASSERT_EQ(stored(*r), frame);
      ASSERT_EQ(encodeFrame(*r, frame).value(), "\x1b[0m");
    }
  }
}

}  // namespace
}  // namespace celldelta
