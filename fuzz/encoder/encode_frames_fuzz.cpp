// The frame encoder under a sequence of frames made from the fuzzer's input.
//
// Input: grid width and height (kept small, so that frames are many and
// edits meet), a row offset, then frames until the input runs out: each
// either a whole frame or edits to the frame before. Cells are decoded so
// that the interesting words (controls, wide and zero-width characters,
// continuation cells, surrogates, the fresh value) come often, and raw
// 32-bit words stay possible for both words of a cell.
//
// The input also picks the renderer's options: the basic or the rgb layout
// (4 words per cell, with hyperlink ids, underline styles, colour words of
// every kind and grapheme cluster words), the colour depth, synchronized
// output, and updates for a Windows console (the screen model then plays
// one).
//
// Every update must begin with "\e[0m" (inside the synchronized brackets
// when it draws and they are asked for), be valid UTF-8, hold no control
// character but the ESC of an SGR, cursor or hyperlink sequence (or of
// DECAWM, for a Windows console), write no colour the depth cannot show,
// close any link it opened, and draw inside the grid; the stored frame must equal the frame just encoded, and the
// same frame again must give "\e[0m" alone. When the input asks for frames
// that keep the double-width rule (a width-2 character or cluster is
// followed by its continuation cell, a continuation cell only follows one),
// the screen model that replayed every update must show the last frame.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "render/colour_depth.hpp"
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

// The rgb layout's texts: URIs and clusters that the renderer is given
// (none of the clusters can be made by cells drawn side by side, each holds
// a character that no cell draws alone).
constexpr std::array<std::string_view, 3> kUris{"https://a.example/", "x:1", "file:///t%20u?v=w;x"};
const std::vector<KnownCluster> kClusters{
    {"\U0001F469\u200D\U0001F4BB", 2}, {"e\u0301", 1}, {"1\uFE0F\u20E3", 2}, {"\u4E2D\u0301", 2},
    {"\u0301\u0301", 0},  // no base: drawn as a space
};

constexpr std::array<std::uint32_t, 10> kColourWords{
    0, 0x01000000, 0x010000FF, 0x0100000F, 0x02000000, 0x02FFFFFF, 0x02808080, 0x03000001, 0x01000105, kFresh,
};

struct Rgb {
  std::uint32_t clusterWords[5];
  std::uint16_t links[3];
};

std::uint32_t rgbCodePointWord(FuzzedDataProvider& in, const Rgb& rgb) {
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  if (choice % 4 != 0) return codePointWord(in);
  if (choice & 4) return 0x80000000u | in.ConsumeIntegral<std::uint16_t>();  // mostly unknown
  return rgb.clusterWords[(choice >> 3) % std::size(rgb.clusterWords)];
}

std::uint32_t rgbStyleWord(FuzzedDataProvider& in, const Rgb& rgb) {
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  if (choice & 1) return in.ConsumeIntegral<std::uint32_t>();
  const std::uint32_t attributes = (choice & 2) ? in.ConsumeIntegral<std::uint8_t>() : kAttributeSets[(choice >> 2) & 3];
  const std::uint32_t underline = (choice >> 4) & 7;
  const std::uint32_t link = (choice & 0x80) ? rgb.links[in.ConsumeIntegral<std::uint8_t>() % 3] : 0;
  return link | attributes << 16 | underline << 24;
}

std::uint32_t colourWord(FuzzedDataProvider& in) {
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  switch (choice % 4) {
    case 0: return 0x01000000 | in.ConsumeIntegral<std::uint8_t>();
    case 1: return 0x02000000 | in.ConsumeIntegralInRange<std::uint32_t>(0, 0xFFFFFF);
    case 2: return kColourWords[(choice >> 2) % kColourWords.size()];
    default: return in.ConsumeIntegral<std::uint32_t>();
  }
}

void decodeCell(FuzzedDataProvider& in, std::uint32_t* cell, const Rgb* rgb) {
  if (!rgb) {
    cell[0] = codePointWord(in);
    cell[1] = styleWord(in);
    return;
  }
  cell[0] = rgbCodePointWord(in, *rgb);
  cell[1] = rgbStyleWord(in, *rgb);
  cell[2] = colourWord(in);
  cell[3] = colourWord(in);
}

// Columns the character of a code point word takes, as the screen counts
// them; 1 for a word that is no character.
unsigned wordColumns(std::uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return screenColumns(static_cast<char32_t>(cp));
}

// The cluster a code point word draws, if it is one the renderer knows.
const KnownCluster* knownCluster(const Renderer& renderer, std::uint32_t cp) {
  if (renderer.options().layout != Layout::rgb || !renderer.cluster(cp)) return nullptr;
  const std::uint32_t number = cp & ~kClusterBit;
  return number >= 1 && number <= kClusters.size() ? &kClusters[number - 1] : nullptr;
}

// Mends a frame into one that keeps the double-width rule. A character of
// three columns has no form in the cell array and becomes 'x'.
void keepDoubleWidthRule(std::vector<std::uint32_t>& frame, const Renderer& renderer) {
  const unsigned width = renderer.width(), height = renderer.height(), words = renderer.wordsPerCell();
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      std::uint32_t* cell = &frame[words * (std::size_t{y} * width + x)];
      if (cell[0] == WIDE_CONTINUATION) cell[0] = 'c';  // follows no wide character
      const KnownCluster* cluster = knownCluster(renderer, cell[0]);
      const unsigned columns = cluster ? cluster->columns : wordColumns(cell[0]);
      if (columns == 3) cell[0] = 'x';
      if (columns == 2 && x + 1 < width) {
        cell[words] = WIDE_CONTINUATION;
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
  return code + std::string(cell.cluster.empty() ? "" : " (cluster)") + " attrs " +
         std::to_string(cell.pen.attributes) + " underline " + std::to_string(cell.pen.underline) + " fg " +
         std::to_string(cell.pen.foreground) + " bg " + std::to_string(cell.pen.background) + " link '" +
         cell.pen.link + "'";
}

// What a cell of the frame should show, apart from its character.
Pen intendedPen(const Renderer& renderer, const std::uint32_t* cell) {
  const bool rgb = renderer.options().layout == Layout::rgb;
  const CellStyle style = rgb ? styleOfRgb(cell[1], cell[2], cell[3]) : styleOfBasic(cell[1]);
  const auto written = [&](Colour c) { return colourCode(writtenColour(c, renderer.options().colors).value_or(Colour{})); };
  Pen pen{.attributes = style.attributes,
          .underline = static_cast<std::uint8_t>(style.attributes & kUnderlineBit ? style.underline : Underline::single),
          .foreground = written(style.fg),
          .background = written(style.bg),
          .link = rgb ? std::string(renderer.linkUri(style.link)) : std::string()};
  return pen;
}

std::string screenMismatch(const ScreenModel& screen, const std::vector<std::uint32_t>& frame,
                           const Renderer& renderer) {
  const unsigned width = renderer.width(), height = renderer.height(), words = renderer.wordsPerCell();
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t* cell = &frame[words * (std::size_t{y} * width + x)];
      const std::uint32_t cp = cell[0];
      const std::uint32_t style = cell[1];
      const ScreenCell& shown = screen.at(x, y);
      const std::string where = " at column " + std::to_string(x) + ", row " + std::to_string(y);
      if (cp == WIDE_CONTINUATION) {
        const ScreenCell& left = screen.at(x - 1, y);
        // Or the second of the spaces that stand in for a two-column cluster
        // too wide for the row on some terminal.
        const bool standIn = knownCluster(renderer, cell[-static_cast<std::ptrdiff_t>(words)]) != nullptr &&
                             left.kind == ScreenCell::Kind::Character && left.ch == U' ' &&
                             shown.kind == ScreenCell::Kind::Character && shown.ch == U' ';
        if (!standIn && (shown.kind != ScreenCell::Kind::RightPart || left.kind != ScreenCell::Kind::Character ||
                         left.columns != 2)) {
          return "continuation cell" + where + " shows " + describeCell(shown);
        }
        continue;
      }
      // A cell equal to the fresh frame is never drawn until it changes.
      const bool fresh = std::all_of(cell, cell + words, [](std::uint32_t w) { return w == kFresh; });
      if (fresh && shown.kind == ScreenCell::Kind::Unwritten) continue;
      ScreenCell want{ScreenCell::Kind::Character, intendedCharacter(cp, width - x), 0, intendedPen(renderer, cell), {}};
      if (renderer.options().layout == Layout::rgb && (cp & kClusterBit)) {
        const KnownCluster* cluster = knownCluster(renderer, cp);
        // Drawn only where it fits however wide a terminal draws it.
        if (cluster && cluster->columns > 0 && renderer.cluster(cp)->most <= width - x) {
          want.cluster = cluster->text;
          want.ch = shown.ch;  // the cluster's first code point, told by the text
        } else {
          want.ch = U' ';
        }
      }
      (void)style;
      if (shown.kind != want.kind || shown.ch != want.ch || shown.cluster != want.cluster || !(shown.pen == want.pen)) {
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
  const std::string_view body = update.starts_with("\x1b[?2026h") ? update.substr(8) : update;
  if (!body.starts_with("\x1b[0m")) fail("update does not begin with a reset", update);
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
  const RendererOptions options{.layout = (flags & 4) ? Layout::rgb : Layout::basic,
                                .colors = static_cast<ColorDepth>((flags >> 3) & 3),
                                .synchronized = (flags & 0x20) != 0,
                                .windowsConsole = (flags & 0x40) != 0};
  auto renderer = Renderer::create(width, height, options);
  if (!renderer) return 0;
  renderer->setRowOffset(rowOffset);
  Rgb rgb{};
  for (std::size_t k = 0; k < kClusters.size(); ++k) {
    const std::string_view text = kClusters[k].text;
    rgb.clusterWords[k] = renderer->grapheme(text).value();
  }
  for (std::size_t k = 0; k < kUris.size(); ++k) rgb.links[k] = renderer->hyperlink(kUris[k]).value();
  const Rgb* cellTexts = options.layout == Layout::rgb ? &rgb : nullptr;
  ScreenModel screen(width, height, rowOffset, {options.colors, options.synchronized, kClusters, options.windowsConsole});

  const std::size_t cells = std::size_t{width} * height;
  const std::uint32_t words = renderer->wordsPerCell();
  std::vector<std::uint32_t> frame(words * cells, kFresh);
  for (int frames = 0; frames < 2 || (in.remaining_bytes() > 0 && frames < 64); ++frames) {
    const auto control = in.ConsumeIntegral<std::uint8_t>();
    if (cells > 0 && (control & 3) == 0) {
      for (std::size_t i = 0; i < cells; ++i) decodeCell(in, &frame[words * i], cellTexts);
    } else if (cells > 0) {
      for (unsigned edits = (control >> 2) + 1; edits > 0; --edits) {
        const std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, cells - 1);
        decodeCell(in, &frame[words * i], cellTexts);
      }
    }
    if (doubleWidthRule) keepDoubleWidthRule(frame, *renderer);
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
    if (const std::string mismatch = screenMismatch(screen, frame, *renderer); !mismatch.empty()) {
      fail(mismatch, "");
    }
  }
  return 0;
}
