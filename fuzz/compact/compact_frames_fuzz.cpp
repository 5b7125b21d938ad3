// The compact encoder under a sequence of frames made from the fuzzer's
// input, in either layout, made for a Windows console or not (the screen
// model then plays one): whole frames, edits, rows moved up or down (so
// that scrolling is tried), and moves of the row offset followed by a
// resize. rgb frames use links (and ids never given out), grapheme
// clusters, palette, RGB and meaningless colour words.
//
// Every update must replay on the strict screen model without a fault and
// be no longer than the default encoder's update for the same frame; the
// stored frame must equal the frame; the same frame again must give an empty
// update; and when the frames keep the double-width rule, the screen must
// show the last frame.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compact_screen.hpp"
#include "render/cell_style.hpp"
#include "render/char_width.hpp"
#include "render/frame_encoder.hpp"

namespace celldelta::fuzz {
namespace {

// Turns the fuzzer's bytes into steps that rewrite, edit, shift or resize one frame, and gives
// each resulting frame to two renderers that differ only in the compact option. The compact
// renderer's update is replayed on the screen model, while the other's only sets a limit on the
// length. The frame persists between steps, so edits and row moves act on what the renderers
// already store. One group of helpers makes cells from input, and another works out from a cell
// what the screen should show. In the rgb layout the texts must be registered before a cell is
// decoded, because decoding indexes their lists.
constexpr std::uint32_t kFresh = 0xFFFFFFFF;
constexpr std::uint16_t kMaxOffset = 7;
// The largest height plus the largest offset, 12 + 7 = 19 rows, is what the screen model is built
// with, so whatever a resize step picks stays within it.
constexpr std::uint16_t kMaxHeight = 12;

// Words at the edges of the checks in intendedText: controls, a combining mark and a joiner, a
// surrogate, the last code point, the continuation word 0x110000 and the word after it.
constexpr std::array<std::uint32_t, 20> kTellingWords{
    0, 0x09, 0x0A, 0x1B, 0x7F, 0x9B, 0xA0, 0xAD, 0x300, 0x200D,
    0x17D8, 0x1100, 0x3000, 0x1F600, 0xD800, 0x10FFFF, 0x110000, 0x110001, kFresh, 0x20,
};
// 255 stands for the default colour. With so few values, neighbouring cells often share a colour,
// which gives the encoder runs to join.
constexpr std::array<std::uint8_t, 4> kColours{255, 0, 1, 254};
constexpr std::array<std::uint8_t, 6> kAttributeSets{0, 0x01, 0x03, 0x08, 0x21, 0xFF};

// The texts an rgb renderer is given, in this order, so that two renderers
// hand out the same ids and words.
const char* const kUris[] = {"https://example.com/", "file:///tmp/a%20b", "mailto:x@example.org"};
// The columns each takes, and the most a terminal counting otherwise may
// give it: it is drawn only where those fit.
struct ClusterText {
  const char* utf8;
  unsigned columns;
  // Decides in intendedText whether the cluster is drawn: with 3 columns left in the row, the
  // first entry (2 columns, at most 4) is expected as a space.
  unsigned most;
};
// The order matters: registerTexts fills Cells::clusters in this order, and clusterOf uses an
// index into that list to find the entry here.
const ClusterText kClusters[] = {
    {"\U0001F469\u200D\U0001F4BB", 2, 4}, {"\U0001F1EF\U0001F1F5", 2, 2}, {"\u2764\uFE0F", 2, 2}};

// What the frames are made of: the layout and the texts it refers to.
struct Cells {
  bool rgb;
  unsigned words;
  std::vector<std::uint16_t> links;        // ids given out
  // Empty in the basic layout, so code that indexes it or links must test rgb first.
  std::vector<std::uint32_t> clusters;     // words given out, as kClusters
};

std::uint32_t codePointWord(FuzzedDataProvider& in, const Cells& c) {
  const auto kind = in.ConsumeIntegral<std::uint8_t>();
  switch (kind % 9) {
    case 0: return in.ConsumeIntegral<std::uint8_t>();
    case 1: return 0x4E00 + in.ConsumeIntegral<std::uint8_t>() % 4;
    case 2: return kTellingWords[in.ConsumeIntegral<std::uint8_t>() % kTellingWords.size()];
    case 3: return in.ConsumeIntegral<std::uint32_t>();
    case 4: case 5: return 0x20;  // blanks, for the erase
    case 6:
      // The top bit gives a word no renderer handed out. Otherwise the bits from 4 up choose a
      // cluster: kind 24 is 6 modulo 9, and 24 >> 4 = 1 gives the second.
      if (c.rgb) return (kind & 0x80) ? kClusterBit | 0x7FFF : c.clusters[(kind >> 4) % c.clusters.size()];
      [[fallthrough]];
    // Only the letters a to d, so equal cells and equal rows turn up often.
    default: return 'a' + (kind >> 3) % 4;
  }
}

std::uint32_t styleWord(FuzzedDataProvider& in, const Cells& c) {
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  // An arbitrary word, so that the encoder also meets field values the choices below don't make.
  if ((choice & 7) == 7) return in.ConsumeIntegral<std::uint32_t>();
  if ((choice & 3) == 0) return c.rgb ? 0 : 0x0000FFFF;
  const std::uint32_t attributes = kAttributeSets[(choice >> 5) % kAttributeSets.size()];
  if (c.rgb) {
    const std::uint32_t underline = (choice >> 2) & 7;
    // Fields share bits of choice: 0x11 gives no attributes, underline 4 and, as 8 % 3 = 2, the
    // third link. Adding bit 0x40 gives 999 instead, an id never given out, for which uriOf finds
    // no address.
    const std::uint32_t link = (choice & 0x10) ? ((choice & 0x40) ? 999 : c.links[(choice >> 1) % c.links.size()]) : 0;
    return link | attributes << 16 | underline << 24;
  }
  const std::uint32_t fg = kColours[(choice >> 1) & 3];
  const std::uint32_t bg = kColours[(choice >> 3) & 3];
  // For example, choice 0x32 gives attributes 0x01, foreground 0 and background 1, so the word is
  // 0x010100.
  return fg | bg << 8 | attributes << 16;
}

std::uint32_t colourWord(FuzzedDataProvider& in) {
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  switch (choice & 3) {
    case 0: return 0;
    case 1: return kColourPalette | (choice >> 2);
    case 2: return kColourRgb | (std::uint32_t{choice} * 0x010203u & 0xFFFFFF);
    // Words that name no colour: one with an unknown kind in its top byte, or a palette index of
    // 256, one past the last.
    default: return (choice & 4) ? 0x03000001 : kColourPalette | 0x100;
  }
}

// The words are read in separate statements to fix the order in which input is consumed; another
// order would make saved inputs decode to other frames.
void decodeCell(FuzzedDataProvider& in, const Cells& c, std::uint32_t* cell) {
  cell[0] = codePointWord(in, c);
  cell[1] = styleWord(in, c);
  if (c.rgb) {
    cell[2] = colourWord(in);
    cell[3] = colourWord(in);
  }
}

std::optional<ClusterText> clusterOf(std::uint32_t cp, const Cells& c) {
  // In the basic layout the cluster bit has no meaning, and such a word is handled like any other
  // value beyond the last code point.
  if (!c.rgb || !(cp & kClusterBit)) return std::nullopt;
  for (std::size_t k = 0; k < c.clusters.size(); ++k) {
    if (c.clusters[k] == cp) return kClusters[k];
  }
  return std::nullopt;
}

unsigned wordColumns(std::uint32_t cp, const Cells& c) {
  if (auto cluster = clusterOf(cp, c)) return cluster->columns;
  // Words that are no character, unknown cluster words among them, are drawn as one space and so
  // take one column.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return cp < 0xA0 ? 1 : columnCount(static_cast<char32_t>(cp));
}

// Works from left to right and changes the frame in place, touching only code point words. A row
// of wide, a, continuation, b becomes wide, continuation, c, b.
void keepDoubleWidthRule(std::vector<std::uint32_t>& frame, const Cells& c, unsigned width, unsigned height) {
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      std::uint32_t* cell = &frame[c.words * (std::size_t{y} * width + x)];
      // The continuation cells that belong to a wide character are skipped below, so one met here
      // has no owner.
      if (cell[0] == WIDE_CONTINUATION) cell[0] = 'c';
      const unsigned columns = wordColumns(cell[0], c);
      if (columns == 3) cell[0] = 'x';
      // A wide character in the last column stays without a continuation cell; intendedText then
      // expects a space there.
      if (columns == 2 && x + 1 < width) {
        cell[c.words] = WIDE_CONTINUATION;
        ++x;
      }
    }
  }
}

// What the cell should show: its text, or a space for a control, a word
// that is no character, a character of no width, an unknown cluster word or
// one that does not fit in what is left of the row.
std::u32string intendedText(std::uint32_t cp, const Cells& c, unsigned columnsLeft) {
  if (auto cluster = clusterOf(cp, c)) {
    if (cluster->most > columnsLeft) return U" ";
    std::u32string text;
    const std::string_view utf8 = cluster->utf8;
    for (std::size_t k = 0; k < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[k]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
      // Six bits come from each following byte. For E2 80 8D the lead leaves 2, then 0x80, then
      // 0x200D. There is no check for malformed text, since only kClusters is decoded.
      for (std::size_t i = 1; i < length; ++i) ch = ch << 6 | (static_cast<unsigned char>(utf8[k + i]) & 0x3F);
      text += ch;
      k += length;
    }
    return text;
  }
  // Tested before the width, because wordColumns counts a control as one column and it would
  // otherwise be expected as itself.
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return U" ";
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U" ";
  const unsigned columns = wordColumns(cp, c);
  if (columns == 0 || columns > columnsLeft) return U" ";
  return std::u32string(1, static_cast<char32_t>(cp));
}

std::string uriOf(std::uint16_t id, const Cells& c) {
  for (std::size_t k = 0; k < c.links.size(); ++k) {
    if (c.links[k] == id) return kUris[k];
  }
  // An empty string means that no link is expected on the cell.
  return {};
}

bool samePen(const Pen& shown, const CellStyle& want, const std::string& link) {
  if (shown.attributes != want.attributes || shown.fg != want.fg || shown.bg != want.bg || shown.link != link) {
    return false;
  }
  // The underline's form matters only where an underline is wanted; elsewhere the pen may keep an
  // old form, since nothing shows it.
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
    case Colour::Kind::system: return "system " + std::to_string(c.value);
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

// Returns the first difference in row order, or an empty string. The frame must have been through
// keepDoubleWidthRule.
std::string screenMismatch(const CompactScreen& screen, const std::vector<std::uint32_t>& frame, const Cells& c,
                           unsigned width, unsigned height) {
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t* cell = &frame[c.words * (std::size_t{y} * width + x)];
      const ScreenCell& shown = screen.at(x, y);
      const std::string where = " at column " + std::to_string(x) + ", row " + std::to_string(y);
      if (std::all_of(cell, cell + c.words, [](std::uint32_t w) { return w == kFresh; })) continue;  // never drawn
      if (cell[0] == WIDE_CONTINUATION) {
        // The double-width rule leaves no continuation cell in column 0, so x is at least 1 and
        // both looks to the left stay within the row.
        const ScreenCell& left = screen.at(x - 1, y);
        // Or the second of the spaces that stand in for a two-column cluster
        // too wide for the row on some terminal.
        const bool standIn = clusterOf(cell[-static_cast<std::ptrdiff_t>(c.words)], c).has_value() &&
                             left.kind == ScreenCell::Kind::Character && left.text == U" " &&
                             shown.kind == ScreenCell::Kind::Character && shown.text == U" ";
        if (!standIn &&
            (shown.kind != ScreenCell::Kind::RightPart || left.kind != ScreenCell::Kind::Character || left.columns != 2)) {
          return "continuation cell" + where;
        }
        continue;
      }
      const CellStyle want = c.rgb ? styleOfRgb(cell[1], cell[2], cell[3]) : styleOfBasic(cell[1]);
      const std::string link = c.rgb ? uriOf(static_cast<std::uint16_t>(cell[1] & 0xFFFF), c) : std::string();
      const std::u32string text = intendedText(cell[0], c, width - x);
      // Underline, reverse and crossed-out would show even on a space, as would a background or a
      // link. Without them an erased cell looks the same, so the encoder may erase instead of
      // writing spaces.
      const bool blank = text == U" " && want.bg.kind == Colour::Kind::none && link.empty() &&
                         !(want.attributes & ((1u << 3) | (1u << 5) | (1u << 7)));
      if (blank && shown.kind == ScreenCell::Kind::Erased) continue;
      // A space that was written rather than erased must still match the whole pen, foreground
      // included.
      if (shown.kind != ScreenCell::Kind::Character || shown.text != text || !samePen(shown.pen, want, link)) {
        return "cell" + where + " shows " + describe(shown) + ", wanted U+" + hex(text[0]) + " attrs " +
               std::to_string(want.attributes) + " fg " + describe(want.fg) + " bg " + describe(want.bg) +
               (link.empty() ? "" : " link " + link);
      }
    }
  }
  return {};
}

// Aborting is what makes the fuzzer keep the input as a failure. Only the first 400 bytes of the
// update are printed.
[[noreturn]] void fail(const std::string& what, std::string_view update) {
  std::fprintf(stderr, "compact encoder fault: %s\nupdate (%zu bytes):", what.c_str(), update.size());
  for (const char byte : update.substr(0, 400)) std::fprintf(stderr, " %02x", static_cast<unsigned char>(byte));
  std::fprintf(stderr, "\n");
  std::abort();
}

// Rows [top, bottom] of the frame move by distance (up when positive); the
// uncovered rows get new cells.
void moveRows(FuzzedDataProvider& in, std::vector<std::uint32_t>& frame, const Cells& c, unsigned width,
              unsigned height) {
  // With fewer than two rows the unsigned height - 2 below would wrap round.
  if (height < 2) return;
  const unsigned top = in.ConsumeIntegralInRange<unsigned>(0, height - 2);
  const unsigned bottom = in.ConsumeIntegralInRange<unsigned>(top + 1, height - 1);
  const unsigned n = in.ConsumeIntegralInRange<unsigned>(1, bottom - top);
  const bool up = in.ConsumeBool();
  const std::size_t rowWords = c.words * std::size_t{width};
  // Rows are overwritten in place while later ones still need them as sources, so the region is
  // copied first.
  std::vector<std::uint32_t> region(frame.begin() + static_cast<long>(top * rowWords),
                                    frame.begin() + static_cast<long>((bottom + 1) * rowWords));
  const unsigned size = bottom - top + 1;
  for (unsigned r = 0; r < size; ++r) {
    // With rows 2 to 5 moving up by 1, row 2 takes row 3's cells, and row 5 has source 4, outside
    // the region of 4, so it is uncovered.
    const long source = up ? long{r} + n : long{r} - n;
    std::uint32_t* row = &frame[(top + r) * rowWords];
    if (source >= 0 && source < size) {
      std::copy_n(&region[static_cast<std::size_t>(source) * rowWords], rowWords, row);
    } else if (in.ConsumeBool()) {
      for (unsigned x = 0; x < width; ++x) {
        std::fill_n(row + c.words * x, c.words, 0);
        row[c.words * x] = 0x20;
        if (!c.rgb) row[c.words * x + 1] = 0x0000FFFF;
      }
    } else {
      for (unsigned x = 0; x < width; ++x) decodeCell(in, c, row + c.words * x);
    }
  }
}

// Gives the renderer the texts, in the same order every time.
void registerTexts(Renderer& renderer, Cells& c) {
  // Called once for each renderer, and the second call replaces the first one's ids. One frame
  // serves both renderers only because both hand out the same values.
  c.links.clear();
  c.clusters.clear();
  for (const char* uri : kUris) c.links.push_back(*renderer.hyperlink(uri));
  for (const ClusterText& cluster : kClusters) c.clusters.push_back(*renderer.grapheme(cluster.utf8));
}

}  // namespace
}  // namespace celldelta::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace celldelta;
  using namespace celldelta::fuzz;
  FuzzedDataProvider in(data, size);
  // The width holds for the whole input; later steps change only the height and the offset.
  const auto width = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(1, 40));
  auto height = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(0, kMaxHeight));
  const auto flags = in.ConsumeIntegral<std::uint8_t>();
  const bool doubleWidthRule = flags & 1;
  RendererOptions options;
  options.fullWidth = (flags & 2) != 0;
  options.layout = (flags & 4) ? Layout::rgb : Layout::basic;
  options.windowsConsole = (flags & 8) != 0;
  Cells c{options.layout == Layout::rgb, wordsPerCell(options.layout), {}, {}};
  // Created before compact is set, so that the two renderers share every other option and their
  // update lengths can be compared.
  auto basic = Renderer::create(width, height, options);
  options.compact = true;
  auto compact = Renderer::create(width, height, options);
  if (!compact || !basic) return 0;
  if (c.rgb) {
    registerTexts(*basic, c);
    registerTexts(*compact, c);
  }
  auto offset = in.ConsumeIntegralInRange<std::uint16_t>(0, kMaxOffset);
  compact->setRowOffset(offset);
  basic->setRowOffset(offset);
  CompactScreen screen(width, height, offset, kMaxHeight + kMaxOffset);
  screen.setWindowsConsole(options.windowsConsole);
  screen.setSpansRows(options.fullWidth);
  for (const ClusterText& cluster : kClusters) screen.addCluster(cluster.utf8, cluster.columns);

  std::vector<std::uint32_t> frame(c.words * std::size_t{width} * height, kFresh);
  // At least two steps run even on exhausted input, which then reads as zeros and gives full
  // frames; 48 steps bound the time for one input.
  for (int frames = 0; frames < 2 || (in.remaining_bytes() > 0 && frames < 48); ++frames) {
    const auto control = in.ConsumeIntegral<std::uint8_t>();
    const std::size_t cells = std::size_t{width} * height;
    switch (control & 3) {
      case 0:
        for (std::size_t i = 0; i < cells; ++i) decodeCell(in, c, &frame[c.words * i]);
        break;
      case 1:
        // The upper six bits give 1 to 64 edits: control 13 has low bits 1 and makes 13 >> 2, plus
        // 1, so 4 edits. A height of 0 has no cells to edit.
        for (unsigned edits = (control >> 2) + 1; edits > 0 && cells > 0; --edits) {
          decodeCell(in, c, &frame[c.words * in.ConsumeIntegralInRange<std::size_t>(0, cells - 1)]);
        }
        break;
      case 2:
        moveRows(in, frame, c, width, height);
        break;
      default:
        offset = in.ConsumeIntegralInRange<std::uint16_t>(0, kMaxOffset);
        height = static_cast<std::uint16_t>(in.ConsumeIntegralInRange<unsigned>(0, kMaxHeight));
        for (Renderer* r : {&*compact, &*basic}) {
          r->setRowOffset(offset);
          if (!r->resize(width, height)) return 0;
        }
        screen.regrid(width, height, offset);
        // Must match what the renderers store after a resize: if this is the last step, the check
        // after the loop encodes this frame and expects an empty update.
        frame.assign(c.words * std::size_t{width} * height, kFresh);
        // Nothing is encoded in this step; the next frame is drawn on the new grid.
        continue;
    }
    if (doubleWidthRule) keepDoubleWidthRule(frame, c, width, height);
    auto update = encodeFrame(*compact, frame);
    // The default renderer gets each frame too, so that both updates start from the same stored
    // frame.
    auto reference = encodeFrame(*basic, frame);
    if (!update || !reference) fail("a frame of the right size was refused", "");
    if (std::getenv("COMPACT_TRACE")) {
      std::fprintf(stderr, "frame %d (w %u h %u off %u full %d rgb %d windows %d):", frames, width, height, offset,
                   options.fullWidth, c.rgb, options.windowsConsole);
      for (const char b : *update) std::fprintf(stderr, (b >= 0x20 && b < 0x7f) ? "%c" : "<%02x>", b & 0xff);
      std::fprintf(stderr, "\n");
    }
    if (auto fault = screen.replay(*update)) fail(*fault, *update);
    if (update->size() > reference->size()) fail("longer than the default encoder's update", *update);
    const auto stored = compact->previousFrame().words();
    if (!std::equal(stored.begin(), stored.end(), frame.begin(), frame.end())) {
      fail("the stored frame differs from the frame encoded", *update);
    }
  }
  auto again = encodeFrame(*compact, frame);
  if (!again || !again->empty()) fail("the same frame again drew something", again.value_or(""));
  // Without the rule a continuation cell may stand anywhere and the frame doesn't settle what the
  // screen should show, so only the checks above apply.
  if (doubleWidthRule) {
    if (const std::string mismatch = screenMismatch(screen, frame, c, width, height); !mismatch.empty()) {
      fail(mismatch, "");
    }
  }
  return 0;
}
