// The frame encoder under a sequence of frames made from the fuzzer's input.
//
// Input: grid width and height (kept small, so that frames are many and
// edits meet), a row offset, then frames until the input runs out: each
// either a whole frame or edits to the frame before. Cells are decoded so
// that the interesting words (controls, wide and zero-width characters,
// continuation cells, surrogates, the fresh value) come often, and raw
// 32-bit words stay possible for both words of a cell.
//
// Every update must begin with "\e[0m", be valid UTF-8, hold no control
// character but the ESC of an SGR or cursor sequence, and draw inside the
// grid; the stored frame must equal the frame just encoded, and the same
// frame again must give "\e[0m" alone. When the input asks for frames that
// keep the double-width rule (a width-2 character is followed by its
// continuation cell, a continuation cell only follows one), the screen model
// that replayed every update must show the last frame.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "render/frame_encoder.hpp"
#include "screen_model.hpp"

namespace celldelta::fuzz {
namespace {

constexpr std::uint32_t kFresh = 0xFFFFFFFF;

// Words that each stand for a rule of the encoder or of the screen.
constexpr std::array<std::uint32_t, 28> kTellingWords{
    0,       0x09,    0x0A,    0x1B,     0x7F,     0x85,     0x9B,     0x9F,    0xA0, 0xAD,
    0x300,   0x200B,  0x200D,  0x1160,   0xFE0F,   0x17D8,   0x1100,   0x3000,  0xFF01,
    0x1F600, 0xD800,  0xDFFF,  0xE000,   0x10FFFF, 0x110000, 0x110001, kFresh,  0x20,
};

constexpr std::array<std::uint8_t, 4> kColours{255, 0, 1, 254};
constexpr std::array<std::uint8_t, 4> kAttributeSets{0, 0x01, 0x21, 0xFF};

std::uint32_t codePointWord(FuzzedDataProvider& in) {
  const auto kind = in.ConsumeIntegral<std::uint8_t>();
  switch (kind % 8) {
    case 0: return in.ConsumeIntegral<std::uint8_t>();  // ASCII, C0, DEL, C1, Latin-1
    case 1: return WIDE_CONTINUATION;
    case 2: return 0x4E00 + in.ConsumeIntegral<std::uint8_t>();  // width 2
    case 3: return in.ConsumeIntegral<std::uint32_t>();
    case 4: return kTellingWords[in.ConsumeIntegral<std::uint8_t>() % kTellingWords.size()];
    case 5: return 0x20 + in.ConsumeIntegral<std::uint8_t>() % 0x5F;  // printable ASCII
    case 6: return in.ConsumeIntegralInRange<std::uint32_t>(0, 0xFFFFFF);
    default: return 'a' + (kind >> 3) % 26;
  }
}

std::uint32_t styleWord(FuzzedDataProvider& in) {
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  if (choice & 1) return in.ConsumeIntegral<std::uint32_t>();
  const std::uint32_t foreground = kColours[(choice >> 1) & 3];
  const std::uint32_t background = kColours[(choice >> 3) & 3];
  const std::uint32_t attributes = kAttributeSets[(choice >> 5) & 3];
  const std::uint32_t high = (choice & 0x80) ? 0x80 : 0;
  return foreground | background << 8 | attributes << 16 | high << 24;
}

void decodeCell(FuzzedDataProvider& in, std::uint32_t* cell) {
  cell[0] = codePointWord(in);
  cell[1] = styleWord(in);
}

// Columns the character of a code point word takes, as the screen counts
// them; 1 for a word that is no character.
unsigned wordColumns(std::uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return screenColumns(static_cast<char32_t>(cp));
}

// Mends a frame into one that keeps the double-width rule. A character of
// three columns has no form in the cell array and becomes 'x'.
void keepDoubleWidthRule(std::vector<std::uint32_t>& frame, unsigned width, unsigned height) {
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      std::uint32_t* cell = &frame[2 * (std::size_t{y} * width + x)];
      if (cell[0] == WIDE_CONTINUATION) cell[0] = 'c';  // follows no wide character
      const unsigned columns = wordColumns(cell[0]);
      if (columns == 3) cell[0] = 'x';
      if (columns == 2 && x + 1 < width) {
        cell[2] = WIDE_CONTINUATION;
        ++x;
      }
    }
  }
}

// What the cell should show: the character, or a space for a control, a
// word that is no character, a character of no width or one that does not
// fit in what is left of the row.
char32_t intendedCharacter(std::uint32_t cp, unsigned columnsLeft) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return U' ';
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U' ';
  const unsigned columns = wordColumns(cp);
  if (columns == 0 || columns > columnsLeft) return U' ';
  return static_cast<char32_t>(cp);
}

std::string describeCell(const ScreenCell& cell) {
  switch (cell.kind) {
    case ScreenCell::Kind::Unwritten: return "nothing";
    case ScreenCell::Kind::RightPart: return "the right part of a character";
    case ScreenCell::Kind::Character: break;
  }
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cell.ch));
  return code + std::string(" attrs ") +
         std::to_string(cell.pen.attributes) + " fg " + std::to_string(cell.pen.foreground) +
         " bg " + std::to_string(cell.pen.background);
}

std::string screenMismatch(const ScreenModel& screen, const std::vector<std::uint32_t>& frame,
                           unsigned width, unsigned height) {
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t cp = frame[2 * (std::size_t{y} * width + x)];
      const std::uint32_t style = frame[2 * (std::size_t{y} * width + x) + 1];
      const ScreenCell& shown = screen.at(x, y);
      const std::string where = " at column " + std::to_string(x) + ", row " + std::to_string(y);
      if (cp == WIDE_CONTINUATION) {
        const ScreenCell& left = screen.at(x - 1, y);
        if (shown.kind != ScreenCell::Kind::RightPart || left.kind != ScreenCell::Kind::Character ||
            left.columns != 2) {
          return "continuation cell" + where + " shows " + describeCell(shown);
        }
        continue;
      }
      // A cell equal to the fresh frame is never drawn until it changes.
      if (cp == kFresh && style == kFresh && shown.kind == ScreenCell::Kind::Unwritten) continue;
      const ScreenCell want{ScreenCell::Kind::Character, intendedCharacter(cp, width - x), 0,
                            Pen{static_cast<std::uint8_t>(style >> 16),
                                static_cast<std::uint8_t>(style),
                                static_cast<std::uint8_t>(style >> 8)}};
      if (shown.kind != want.kind || shown.ch != want.ch || !(shown.pen == want.pen)) {
        return "cell" + where + " shows " + describeCell(shown) + ", wanted " + describeCell(want);
      }
    }
  }
  return {};
}

[[noreturn]] void fail(const std::string& what, std::string_view update) {
  std::fprintf(stderr, "encoder fault: %s\nupdate (%zu bytes):", what.c_str(), update.size());
  for (const char byte : update.substr(0, 400)) std::fprintf(stderr, " %02x", static_cast<unsigned char>(byte));
  std::fprintf(stderr, "\n");
  std::abort();
}

void checkUpdate(std::string_view update, ScreenModel& screen) {
  if (!update.starts_with("\x1b[0m")) fail("update does not begin with a reset", update);
  if (auto fault = screen.replay(update)) fail(*fault, update);
}

}  // namespace
}  // namespace celldelta::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace celldelta;
  using namespace celldelta::fuzz;
  FuzzedDataProvider in(data, size);
  const auto width = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(0, 40));
  const auto height = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(0, 12));
  const auto flags = in.ConsumeIntegral<std::uint8_t>();
  const bool doubleWidthRule = flags & 1;
  // Mostly near the top; sometimes anywhere, the 16-bit wrap included.
  const std::uint16_t rowOffset = (flags & 2) ? in.ConsumeIntegral<std::uint16_t>()
                                              : in.ConsumeIntegralInRange<std::uint16_t>(0, 7);
  auto renderer = Renderer::create(width, height);
  if (!renderer) return 0;
  renderer->setRowOffset(rowOffset);
  ScreenModel screen(width, height, rowOffset);

  const std::size_t cells = std::size_t{width} * height;
  std::vector<std::uint32_t> frame(2 * cells, kFresh);
  for (int frames = 0; frames < 2 || (in.remaining_bytes() > 0 && frames < 64); ++frames) {
    const auto control = in.ConsumeIntegral<std::uint8_t>();
    if (cells > 0 && (control & 3) == 0) {
      for (std::size_t i = 0; i < cells; ++i) decodeCell(in, &frame[2 * i]);
    } else if (cells > 0) {
      for (unsigned edits = (control >> 2) + 1; edits > 0; --edits) {
        const std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, cells - 1);
        decodeCell(in, &frame[2 * i]);
      }
    }
    if (doubleWidthRule) keepDoubleWidthRule(frame, width, height);
    auto update = encodeFrame(*renderer, frame);
    if (!update) fail("a frame of the right size was refused", "");
    checkUpdate(*update, screen);
    const auto stored = renderer->previousFrame().words();
    if (!std::equal(stored.begin(), stored.end(), frame.begin(), frame.end())) {
      fail("the stored frame differs from the frame encoded", *update);
    }
  }
  auto again = encodeFrame(*renderer, frame);
  if (!again || *again != "\x1b[0m") fail("the same frame again drew more than the reset", again.value_or(""));
  if (doubleWidthRule) {
    if (const std::string mismatch = screenMismatch(screen, frame, width, height); !mismatch.empty()) {
      fail(mismatch, "");
    }
  }
  return 0;
}
