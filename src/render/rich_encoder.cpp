// One pass over the changed cells in row-major order, as in frame_encoder.cpp:
// the vector search skips unchanged stretches, each changed cell is stored at
// once, and it gets a cursor sequence when the cursor is not already there,
// SGR for what differs from what the terminal was last given, an OSC 8 when
// its link differs from the one open, then its character or cluster.
#include "render/rich_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "render/cell_style.hpp"
#include "render/colour_depth.hpp"
#include "render/first_difference.hpp"
#include "render/glyph.hpp"
#include "render/grid_position.hpp"
#include "render/text_checks.hpp"
#include "render/update_bytes.hpp"

namespace celldelta {
namespace {

using namespace std::string_view_literals;
using namespace update_bytes;

constexpr std::string_view kLinkOpen = "\x1b]8;;"sv;
constexpr std::string_view kLinkEnd = "\x1b\\"sv;
constexpr std::string_view kLinkClose = "\x1b]8;;\x1b\\"sv;

// Room one cell may write into: a cursor sequence (14, from a 16-byte copy),
// a reset (4), the attributes (8 sequences, the underline one up to 6 bytes,
// from 32-byte slot copies), two colours (19 each), a link closed and one
// opened, and a cluster or a 4-byte character; rounded up.
constexpr std::size_t kMaxCellBytes =
    16 + 4 + 3 * 32 + 2 * 19 + kLinkClose.size() + kLinkOpen.size() + kMaxUriBytes + kLinkEnd.size() +
    kMaxClusterBytes + 32;

// What the terminal is taken to have after the bytes written so far. The
// leading reset fixes the starting values. `words` are the style words of
// the cell last drawn (style, fg, bg; only the first in the basic layout): a
// cell with the same words needs no SGR and no OSC 8, which one comparison
// tells.
struct Trackers {
  std::array<std::uint32_t, 3> words{};
  std::uint8_t attributes = 0;
  Underline underline = Underline::single;
  std::uint16_t link = 0;
  Colour fg;
  Colour bg;
  std::uint32_t lastRow = 0xFFFFFFFF;     // no row: the next cell moves the cursor
  std::uint32_t lastColumn = 0xFFFFFFFF;  // the cursor stands at lastColumn + 1
  bool beyondAscii = false;
};

// Three decimal digits at most, as one 4-byte copy.
struct Decimal {
  char digits[3];
  std::uint8_t size;
};

constexpr std::array<Decimal, 256> decimals() {
  std::array<Decimal, 256> table{};
  for (unsigned n = 0; n < 256; ++n) {
    Decimal& d = table[n];
    char* p = d.digits;
    if (n >= 100) *p++ = static_cast<char>('0' + n / 100);
    if (n >= 10) *p++ = static_cast<char>('0' + n / 10 % 10);
    *p++ = static_cast<char>('0' + n % 10);
    d.size = static_cast<std::uint8_t>(p - d.digits);
  }
  return table;
}

constexpr auto kDecimals = decimals();

inline char* putByteNumber(char* out, std::uint32_t n) {
  const Decimal& d = kDecimals[n & 0xFF];
  std::memcpy(out, &d, sizeof d);
  return out + d.size;
}

// "\e[38;2;r;g;bm", "\e[38;5;nm", "\e[39m", "\e[3Nm" / "\e[9Nm" and their
// background forms.
char* putColourSgr(char* out, Colour colour, bool background) {
  const char selector = background ? '4' : '3';
  switch (colour.kind) {
    case Colour::Kind::none:
      return putColour(out, (background ? kBackgroundSlots : kForegroundSlots)[255]);
    case Colour::Kind::palette:
      if (colour.value != 255) {
        return putColour(out, (background ? kBackgroundSlots : kForegroundSlots)[colour.value]);
      }
      out = put(out, "\x1b["sv);
      *out++ = selector;
      return put(out, "8;5;255m"sv);
    case Colour::Kind::system:
      out = put(out, "\x1b["sv);
      if (colour.value < 8) {
        *out++ = selector;
      } else {
        out = put(out, background ? "10"sv : "9"sv);
      }
      *out++ = static_cast<char>('0' + colour.value % 8);
      *out++ = 'm';
      return out;
    case Colour::Kind::rgb:
      break;
  }
  out = put(out, "\x1b["sv);
  *out++ = selector;
  out = put(out, "8;2;"sv);
  out = putByteNumber(out, colour.value >> 16);
  *out++ = ';';
  out = putByteNumber(out, colour.value >> 8);
  *out++ = ';';
  out = putByteNumber(out, colour.value);
  *out++ = 'm';
  return out;
}

// The attribute set in bit order, each its own sequence, the underline one
// with its style as a sub-parameter ("\e[4:3m").
char* putAttributeSet(char* out, std::uint8_t set, Underline underline) {
  if (!(set & kUnderlineBit) || underline == Underline::single) return putAttributes(out, set);
  out = putAttributes(out, set & (kUnderlineBit - 1));
  out = put(out, "\x1b[4:"sv);
  *out++ = static_cast<char>('0' + static_cast<unsigned>(underline) + 1);
  *out++ = 'm';
  return putAttributes(out, static_cast<std::uint8_t>(set & ~(2 * kUnderlineBit - 1)));
}

class Pass {
 public:
  Pass(const Renderer& renderer) : renderer_(renderer), depth_(renderer.options().colors) {
    // After the leading reset: no attributes, default colours, no link,
    // which is what all-zero rgb words ask for.
    if (renderer.options().layout == Layout::basic) t_.words[0] = 0x00FFFF;
  }

  // Writes what changes for the cell with style words `words` (as many as
  // the layout has past the code point word).
  template <Layout L>
  char* putStyle(char* out, const std::uint32_t* words) {
    if constexpr (L == Layout::rgb) {
      if (words[0] == t_.words[0] && words[1] == t_.words[1] && words[2] == t_.words[2]) return out;
      t_.words = {words[0], words[1], words[2]};
      return putStyleChange(out, styleOfRgb(words[0], words[1], words[2]));
    } else {
      if (words[0] == t_.words[0]) return out;
      t_.words[0] = words[0];
      return putStyleChange(out, styleOfBasic(words[0]));
    }
  }

  char* closeLink(char* out) {
    if (t_.link == 0) return out;
    t_.link = 0;
    return put(out, kLinkClose);
  }

  Trackers& trackers() { return t_; }

 private:
  char* putStyleChange(char* out, CellStyle wanted) {
    // SGR has no way to switch one attribute off that works everywhere, so
    // any change of the set, or of the underline's style, goes through a
    // full reset, which also drops the colours (from no attributes to some,
    // none is needed).
    const bool underlined = wanted.attributes & kUnderlineBit;
    if (wanted.attributes != t_.attributes || (underlined && wanted.underline != t_.underline)) {
      if (wanted.attributes == 0 || t_.attributes != 0) {
        out = put(out, kReset);
        t_.fg = Colour{};
        t_.bg = Colour{};
      }
      out = putAttributeSet(out, wanted.attributes, wanted.underline);
      t_.attributes = wanted.attributes;
      t_.underline = underlined ? wanted.underline : Underline::single;
    }
    if (const auto fg = writtenColour(wanted.fg, depth_); fg && *fg != t_.fg) {
      out = putColourSgr(out, *fg, false);
      t_.fg = *fg;
    }
    if (const auto bg = writtenColour(wanted.bg, depth_); bg && *bg != t_.bg) {
      out = putColourSgr(out, *bg, true);
      t_.bg = *bg;
    }
    // An id that was never given out draws without a link.
    const std::string_view uri = renderer_.linkUri(wanted.link);
    const std::uint16_t link = uri.empty() ? 0 : wanted.link;
    if (link != t_.link) {
      if (link == 0) return closeLink(out);
      out = put(out, kLinkOpen);
      out = put(out, uri);
      out = put(out, kLinkEnd);
      t_.link = link;
    }
    return out;
  }

  const Renderer& renderer_;
  ColorDepth depth_;
  Trackers t_;
};

template <Layout L>
constexpr std::uint32_t kWords = wordsPerCell(L);

template <Layout L>
bool cellDiffers(const std::uint32_t* cells, const std::uint32_t* stored, std::uint64_t i) {
  return std::memcmp(cells + kWords<L> * i, stored + kWords<L> * i, kWords<L> * sizeof(std::uint32_t)) != 0;
}

template <Layout L>
std::uint64_t skipUnchanged(const std::uint32_t* cells, const std::uint32_t* stored, std::uint64_t i,
                            std::uint64_t total) {
  const std::size_t words = static_cast<std::size_t>(kWords<L> * (total - i));
  return i + firstDifference(cells + kWords<L> * i, stored + kWords<L> * i, words) / kWords<L>;
}

template <Layout L>
std::uint64_t nextChange(const std::uint32_t* cells, const std::uint32_t* stored, std::uint64_t i,
                         std::uint64_t total) {
  if (i < total && cellDiffers<L>(cells, stored, i)) return i;
  return skipUnchanged<L>(cells, stored, i, total);
}

struct Walk {
  Position position;
  RowPrefix rowPrefix;
};

// From cell `next` on, writing into [out, limit + kMaxCellBytes); stops
// early, with `next` at the next changed cell, when the room left might not
// hold another cell.
template <Layout L>
char* encodeCells(char* out, const char* limit, std::uint64_t& next, std::uint64_t total,
                  const std::uint32_t* in, std::uint32_t* stored, const Renderer& renderer, Pass& pass,
                  Walk& walk) {
  constexpr std::uint32_t W = kWords<L>;
  Trackers& t = pass.trackers();
  std::uint64_t i = next;
  for (; i < total && out <= limit; i = nextChange<L>(in, stored, i + 1, total)) {
    const std::uint32_t* cell = in + W * i;
    std::memcpy(stored + W * i, cell, W * sizeof(std::uint32_t));
    const std::uint32_t cp = cell[0];
    // As in the fast path: the right half of a wide character draws nothing.
    if (cp == WIDE_CONTINUATION) continue;

    walk.position.moveTo(i);
    const std::uint32_t row = walk.position.row();
    const std::uint32_t column = walk.position.column(i);
    if (column != t.lastColumn + 1 || row != t.lastRow) {
      out = putCursor(out, walk.rowPrefix, row, column, renderer.rowOffset());
    }
    out = pass.putStyle<L>(out, cell + 1);
    t.lastRow = row;
    t.lastColumn = column;
    if (cp - 0x20 < 0x5F) {  // printable ASCII: itself, one column
      *out++ = static_cast<char>(cp);
      continue;
    }
    const std::uint64_t columnsLeft = walk.position.rowEnd() - i;
    if constexpr (L == Layout::rgb) {
      if (cp & kClusterBit) {
        const auto cluster = renderer.cluster(cp);
        if (cluster && cluster->columns <= columnsLeft) {
          out = put(out, cluster->utf8);
          t.beyondAscii = true;
          // Terminals disagree on how wide a cluster is: the next cell drawn
          // is placed by a cursor sequence of its own whatever this one took.
          t.lastRow = 0xFFFFFFFF;
        } else {
          *out++ = ' ';
        }
        continue;
      }
    }
    const Glyph glyph = glyphOf(cp, columnsLeft);
    out = putUtf8(out, glyph.ch);
    t.beyondAscii |= glyph.ch >= 0x80;
    t.lastColumn = column + glyph.columns - 1;
    if (glyph.columns > 2) {
      // U+17D8: spaces cover the columns that terminals advancing it by one
      // leave behind, and the next cell is placed afresh (see glyph.hpp).
      for (unsigned k = 1; k < glyph.columns; ++k) *out++ = ' ';
      t.lastRow = 0xFFFFFFFF;
    }
  }
  next = i;
  return out;
}

template <Layout L>
UpdateCharacters encodeLayout(Renderer& renderer, const std::uint32_t* in, std::uint64_t total,
                              std::string& update) {
  std::uint32_t* stored = renderer.previousFrame().words().data();
  Pass pass(renderer);
  Walk walk{Position(renderer.width()), {}};
  // Grows the update whenever the room left might not hold one more cell.
  const auto encodeInto = [&](std::uint64_t& i) {
    const std::size_t used = update.size();
    const std::size_t room = std::max(update.capacity(), 2 * used + 2 * kMaxCellBytes);
    update.resize_and_overwrite(room, [&](char* data, std::size_t size) {
      char* end = encodeCells<L>(data + used, data + size - kMaxCellBytes, i, total, in, stored, renderer,
                                 pass, walk);
      // No link state survives the update.
      if (i == total) end = pass.closeLink(end);
      return static_cast<std::size_t>(end - data);
    });
  };
  for (std::uint64_t i = skipUnchanged<L>(in, stored, 0, total); i < total;) encodeInto(i);
  return pass.trackers().beyondAscii ? UpdateCharacters::beyondAscii : UpdateCharacters::ascii;
}

}  // namespace

UpdateCharacters encodeRichChanges(Renderer& renderer, const std::uint32_t* cells, std::uint64_t total,
                                   std::string& update) {
  if (renderer.options().layout == Layout::rgb) return encodeLayout<Layout::rgb>(renderer, cells, total, update);
  return encodeLayout<Layout::basic>(renderer, cells, total, update);
}

}  // namespace celldelta
