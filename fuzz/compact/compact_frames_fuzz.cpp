// The compact encoder under a sequence of frames made from the fuzzer's
// input: whole frames, edits, rows moved up or down (so that scrolling is
// tried), and moves of the row offset followed by a resize.
//
// Every update must replay on the strict screen model without a fault and
// be no longer than the default encoder's update for the same frame; the
// stored frame must equal the frame; the same frame again must give an empty
// update; and when the frames keep the double-width rule, the screen must
// show the last frame.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compact_screen.hpp"
#include "render/char_width.hpp"
#include "render/frame_encoder.hpp"

namespace celldelta::fuzz {
namespace {

// A cell with this in both words counts as never drawn, and screenMismatch skips it. The frame is
// filled with it at the start and after a resize, and the renderers must then treat such cells as
// unchanged.
constexpr std::uint32_t kFresh = 0xFFFFFFFF;
// Together with the height limit this gives the model 12 + 7 = 19 rows. The last row of the
// tallest grid at the largest offset is terminal row 11 + 7 = 18, so every grid row stays inside
// the model.
constexpr std::uint16_t kMaxOffset = 7;
constexpr std::uint16_t kMaxHeight = 12;

constexpr std::array<std::uint32_t, 20> kTellingWords{
    0, 0x09, 0x0A, 0x1B, 0x7F, 0x9B, 0xA0, 0xAD, 0x300, 0x200D,
    0x17D8, 0x1100, 0x3000, 0x1F600, 0xD800, 0x10FFFF, 0x110000, 0x110001, kFresh, 0x20,
};
constexpr std::array<std::uint8_t, 4> kColours{255, 0, 1, 254};
constexpr std::array<std::uint8_t, 6> kAttributeSets{0, 0x01, 0x03, 0x08, 0x21, 0xFF};

// One byte picks the kind and, for letters, the letter too: 14 gives 14 % 8 = 6 and (14 >> 3) % 4
// = 1, so 'b'. With four letters and frequent blanks, equal cells turn up often. Input that has
// run out reads as 0 and gives word 0, which is expected to show as a blank.
std::uint32_t codePointWord(FuzzedDataProvider& in) {
  const auto kind = in.ConsumeIntegral<std::uint8_t>();
  switch (kind % 8) {
    case 0: return in.ConsumeIntegral<std::uint8_t>();
    case 1: return 0x4E00 + in.ConsumeIntegral<std::uint8_t>() % 4;
    case 2: return kTellingWords[in.ConsumeIntegral<std::uint8_t>() % kTellingWords.size()];
    case 3: return in.ConsumeIntegral<std::uint32_t>();
    case 4: case 5: return 0x20;  // blanks, for the erase
    default: return 'a' + (kind >> 3) % 4;
  }
}

// Packs foreground, background and attributes into bits 0-7, 8-15 and 16-23, where colour 255 is
// the default. Choice 0x2A takes kColours[1] twice and kAttributeSets[1], which gives 0x010000.
// The top three bits reach 7, so the modulo folds 6 and 7 onto the first two sets.
std::uint32_t styleWord(FuzzedDataProvider& in) {
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  if ((choice & 7) == 7) return in.ConsumeIntegral<std::uint32_t>();
  if ((choice & 3) == 0) return 0x0000FFFF;
  const std::uint32_t fg = kColours[(choice >> 1) & 3];
  const std::uint32_t bg = kColours[(choice >> 3) & 3];
  const std::uint32_t attributes = kAttributeSets[(choice >> 5) % kAttributeSets.size()];
  return fg | bg << 8 | attributes << 16;
}

// Words that are no valid character count as one column, because a blank is expected in their
// place. Words below 0xA0, controls included, also count as one without asking columnCount.
unsigned wordColumns(std::uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return cp < 0xA0 ? 1 : columnCount(static_cast<char32_t>(cp));
}

// Repairs the frame in place from left to right: 0x4E00, 'a', 0x110000, 'b' becomes 0x4E00,
// 0x110000, 'c', 'b'. The loop steps over the continuations it writes, so one that it meets has no
// partner and is replaced. A double-width character in the last column gets no continuation;
// intendedCharacter expects a blank there.
void keepDoubleWidthRule(std::vector<std::uint32_t>& frame, unsigned width, unsigned height) {
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      std::uint32_t* cell = &frame[2 * (std::size_t{y} * width + x)];
      if (cell[0] == WIDE_CONTINUATION) cell[0] = 'c';
      const unsigned columns = wordColumns(cell[0]);
      if (columns == 3) cell[0] = 'x';
      if (columns == 2 && x + 1 < width) {
        cell[2] = WIDE_CONTINUATION;
        ++x;
      }
    }
  }
}

// columnsLeft counts the cell itself, so 0x4E00 in the last column needs 2 columns of 1 and
// becomes a blank. The caller must sort out continuation words first, as they would come back as
// blanks too.
char32_t intendedCharacter(std::uint32_t cp, unsigned columnsLeft) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return U' ';
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U' ';
  const unsigned columns = wordColumns(cp);
  if (columns == 0 || columns > columnsLeft) return U' ';
  return static_cast<char32_t>(cp);
}

bool samePen(const Pen& shown, const CellStyle& want) {
  if (shown.attributes != want.attributes || shown.fg != want.fg || shown.bg != want.bg || !shown.link.empty()) {
    return false;
  }
  // The form of the underline counts only when an underline is wanted; otherwise the pen may keep
  // an old form.
  return !(want.attributes & kUnderlineBit) || shown.underline == want.underline;
}

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

std::string describe(const Colour& c) {
  switch (c.kind) {
    case Colour::Kind::none: return "default";
    case Colour::Kind::palette: return std::to_string(c.value);
    case Colour::Kind::rgb: return "#" + hex(c.value);
  }
  return "?";
}

std::string describe(const ScreenCell& cell) {
  switch (cell.kind) {
    case ScreenCell::Kind::Unwritten: return "nothing";
    case ScreenCell::Kind::RightPart: return "the right part of a character";
    case ScreenCell::Kind::Erased: return "an erased cell";
    case ScreenCell::Kind::Character: break;
  }
  std::string text;
  for (const char32_t ch : cell.text) text += "U+" + hex(ch) + " ";
  return text + "attrs " + std::to_string(cell.pen.attributes) + " fg " + describe(cell.pen.fg) + " bg " +
         describe(cell.pen.bg) + (cell.pen.link.empty() ? "" : " link " + cell.pen.link);
}

// Returns the first difference, or an empty string when the screen matches. The frame must have
// gone through keepDoubleWidthRule: the continuation branch reads column x - 1, which would wrap
// around for a continuation in column 0.
std::string screenMismatch(const CompactScreen& screen, const std::vector<std::uint32_t>& frame, unsigned width,
                           unsigned height) {
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t cp = frame[2 * (std::size_t{y} * width + x)];
      const std::uint32_t style = frame[2 * (std::size_t{y} * width + x) + 1];
      const ScreenCell& shown = screen.at(x, y);
      const std::string where = " at column " + std::to_string(x) + ", row " + std::to_string(y);
      if (cp == kFresh && style == kFresh) continue;  // never drawn
      if (cp == WIDE_CONTINUATION) {
        const ScreenCell& left = screen.at(x - 1, y);
        if (shown.kind != ScreenCell::Kind::RightPart || left.kind != ScreenCell::Kind::Character || left.columns != 2) {
          return "continuation cell" + where;
        }
        continue;
      }
      const CellStyle want = styleOfBasic(style);
      const char32_t ch = intendedCharacter(cp, width - x);
      // An erased cell may stand in for a blank only where the two look alike. A background
      // colour, underline, reverse or crossing-out would show on a blank, so such a cell must be
      // drawn as a character with exactly that pen.
      const bool blank = ch == U' ' && want.bg.kind == Colour::Kind::none &&
                         !(want.attributes & ((1u << 3) | (1u << 5) | (1u << 7)));
      if (blank && shown.kind == ScreenCell::Kind::Erased) continue;
      if (shown.kind != ScreenCell::Kind::Character || shown.text != std::u32string(1, ch) || !samePen(shown.pen, want)) {
        return "cell" + where + " shows " + describe(shown) + ", wanted U+" + hex(ch) + " attrs " +
               std::to_string(want.attributes) + " fg " + describe(want.fg) + " bg " + describe(want.bg);
      }
    }
  }
  return {};
}

[[noreturn]] void fail(const std::string& what, std::string_view update) {
  std::fprintf(stderr, "compact encoder fault: %s\nupdate (%zu bytes):", what.c_str(), update.size());
  for (const char byte : update.substr(0, 400)) std::fprintf(stderr, " %02x", static_cast<unsigned char>(byte));
  std::fprintf(stderr, "\n");
  std::abort();
}

// Rows [top, bottom] of the frame move by distance (up when positive); the
// uncovered rows get new cells.
void moveRows(FuzzedDataProvider& in, std::vector<std::uint32_t>& frame, unsigned width, unsigned height) {
  // With fewer than two rows, height - 2 below would wrap around or leave no room for bottom. n is
  // smaller than the region, so at least one row survives the move.
  if (height < 2) return;
  const unsigned top = in.ConsumeIntegralInRange<unsigned>(0, height - 2);
  const unsigned bottom = in.ConsumeIntegralInRange<unsigned>(top + 1, height - 1);
  const unsigned n = in.ConsumeIntegralInRange<unsigned>(1, bottom - top);
  const bool up = in.ConsumeBool();
  const std::size_t rowWords = 2 * std::size_t{width};
  std::vector<std::uint32_t> region(frame.begin() + static_cast<long>(top * rowWords),
                                    frame.begin() + static_cast<long>((bottom + 1) * rowWords));
  const unsigned size = bottom - top + 1;
  for (unsigned r = 0; r < size; ++r) {
    // With rows 2 to 5 moved up by 1, r = 0 takes source 1, and r = 3 gets source 4, outside the
    // region of 4 rows, and is refilled. Moved down, r = 0 gets source -1, hence the signed type.
    const long source = up ? long{r} + n : long{r} - n;
    std::uint32_t* row = &frame[(top + r) * rowWords];
    if (source >= 0 && source < size) {
      std::copy_n(&region[static_cast<std::size_t>(source) * rowWords], rowWords, row);
    } else {
      const bool blankRow = in.ConsumeBool();
      for (unsigned x = 0; x < width; ++x) {
        row[2 * x] = blankRow ? 0x20 : codePointWord(in);
        row[2 * x + 1] = blankRow ? 0x0000FFFF : styleWord(in);
      }
    }
  }
}

}  // namespace
}  // namespace celldelta::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace celldelta;
  using namespace celldelta::fuzz;
  FuzzedDataProvider in(data, size);
  const auto width = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(1, 40));
  auto height = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(0, kMaxHeight));
  const auto flags = in.ConsumeIntegral<std::uint8_t>();
  const bool doubleWidthRule = flags & 1;
  RendererOptions options;
  options.compact = true;
  options.fullWidth = (flags & 2) != 0;
  auto offset = in.ConsumeIntegralInRange<std::uint16_t>(0, kMaxOffset);
  auto compact = Renderer::create(width, height, options);
  auto basic = Renderer::create(width, height);
  if (!compact || !basic) return 0;
  // Both renderers must go through the same offsets, sizes and frames, or comparing the lengths of
  // their updates would mean nothing.
  compact->setRowOffset(offset);
  basic->setRowOffset(offset);
  CompactScreen screen(width, height, offset, kMaxHeight + kMaxOffset);

  std::vector<std::uint32_t> frame(2 * std::size_t{width} * height, kFresh);
  // Runs two rounds even when the input has run out; control then reads as 0 and the cells become
  // word 0 in the default style. A resize round counts towards the limit of 48 although it encodes
  // nothing.
  for (int frames = 0; frames < 2 || (in.remaining_bytes() > 0 && frames < 48); ++frames) {
    const auto control = in.ConsumeIntegral<std::uint8_t>();
    const std::size_t cells = std::size_t{width} * height;
    switch (control & 3) {
      case 0:
        for (std::size_t i = 0; i < cells; ++i) {
          frame[2 * i] = codePointWord(in);
          frame[2 * i + 1] = styleWord(in);
        }
        break;
      case 1:
        // Makes 1 to 64 edits: control 13 gives (13 >> 2) + 1 = 4. A grid of height 0 has no
        // cells, and cells - 1 would wrap around.
        for (unsigned edits = (control >> 2) + 1; edits > 0 && cells > 0; --edits) {
          const std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, cells - 1);
          frame[2 * i] = codePointWord(in);
          frame[2 * i + 1] = styleWord(in);
        }
        break;
      case 2:
        moveRows(in, frame, width, height);
        break;
      default:
        offset = in.ConsumeIntegralInRange<std::uint16_t>(0, kMaxOffset);
        height = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(0, kMaxHeight));
        for (Renderer* r : {&*compact, &*basic}) {
          r->setRowOffset(offset);
          if (!r->resize(width, height)) return 0;
        }
        // The width stays the same, so the model keeps its old cells as a terminal would. The
        // frame restarts as never drawn, which leaves that old content unchecked until something
        // is drawn over it.
        screen.regrid(width, height, offset);
        frame.assign(2 * std::size_t{width} * height, kFresh);
        continue;
    }
    if (doubleWidthRule) keepDoubleWidthRule(frame, width, height);
    auto update = encodeFrame(*compact, frame);
    auto reference = encodeFrame(*basic, frame);
    if (!update || !reference) fail("a frame of the right size was refused", "");
    if (std::getenv("COMPACT_TRACE")) {
      std::fprintf(stderr, "frame %d (w %u h %u off %u full %d):", frames, width, height, offset, options.fullWidth);
      for (const char b : *update) std::fprintf(stderr, (b >= 0x20 && b < 0x7f) ? "%c" : "<%02x>", b & 0xff);
      std::fprintf(stderr, "\n");
    }
    // The model carries cells, cursor and pen over from one update to the next, so each update has
    // to be replayed once and in order.
    if (auto fault = screen.replay(*update)) fail(*fault, *update);
    if (update->size() > reference->size()) fail("longer than the default encoder's update", *update);
    const auto stored = compact->previousFrame().words();
    if (!std::equal(stored.begin(), stored.end(), frame.begin(), frame.end())) {
      fail("the stored frame differs from the frame encoded", *update);
    }
  }
  // This must hold after a final resize round as well: the frame is then all kFresh, and the
  // renderer has to find nothing to draw.
  auto again = encodeFrame(*compact, frame);
  if (!again || !again->empty()) fail("the same frame again drew something", again.value_or(""));
  // Without the rule a frame may hold lone halves of characters, which screenMismatch cannot
  // judge. No update is printed, as a wrong cell may stem from an earlier one.
  if (doubleWidthRule) {
    if (const std::string mismatch = screenMismatch(screen, frame, width, height); !mismatch.empty()) {
      fail(mismatch, "");
    }
  }
  return 0;
}
