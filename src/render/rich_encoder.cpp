// One pass over the changed cells in row-major order, as in frame_encoder.cpp:
// the vector search skips unchanged stretches, each changed cell is stored at
// once, and it gets a cursor sequence when the cursor is not already there,
// SGR for what differs from what the terminal was last given, an OSC 8 when
// its link differs from the one open, then its character or cluster.
#include "render/rich_encoder.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "render/cell_style.hpp"
#include "render/colour_depth.hpp"
#include "render/allocation.hpp"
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
// opened, and a cluster with the erase before it or a 4-byte character;
// rounded up.
constexpr std::size_t kMaxCellBytes =
    16 + 4 + 3 * 32 + 2 * 19 + kLinkClose.size() + kLinkOpen.size() + kMaxUriBytes + kLinkEnd.size() +
    8 + kMaxClusterBytes + 32;

// What the terminal is taken to have after the bytes written so far. The
// leading reset fixes the starting values. `words` are the style words of
// the cell last drawn (style, fg, bg; only the first in the basic layout): a
// cell with the same words needs no SGR and no OSC 8, which one comparison
// tells.
// Colours as one word each (colourCode), so that a comparison is one
// instruction and the trackers stay in registers.
constexpr std::uint64_t kNowhere = ~std::uint64_t{0};

struct Trackers {
  std::uint32_t style = 0;
  std::uint32_t fgWord = 0;
  std::uint32_t bgWord = 0;
  std::uint32_t fg = 0;
  std::uint32_t bg = 0;
  std::uint32_t look = 0;  // lookOf(style), at 24-bit depth
  // The index of the cell the cursor stands on, if it stands on one in the
  // row of the cell last drawn (past that row's end it can equal the next
  // row's first index, which a column of 0 tells apart); kNowhere when it
  // could be anywhere. One index to compare rather than a row and a column,
  // and one register fewer through the cell loop.
  std::uint64_t cursorAt = kNowhere;
  std::uint16_t link = 0;
  std::uint8_t attributes = 0;
  Underline underline = Underline::single;
  bool beyondAscii = false;
};

// A colour as one word: the kind in the top byte, as the rgb layout's
// colour words have it for palette and RGB colours; 0 the default.
constexpr std::uint32_t colourCode(Colour colour) {
  return static_cast<std::uint32_t>(colour.kind) << 24 | colour.value;
}

// A channel of an RGB colour as its decimal digits and the byte after them
// (';' or 'm'), packed little-endian into the low bytes of one word, with
// their count in bits 32-39: one load gives both.
constexpr std::array<std::uint64_t, 256> channels(char after) {
  std::array<std::uint64_t, 256> table{};
  for (unsigned n = 0; n < 256; ++n) {
    char text[4] = {};
    unsigned size = 0;
    if (n >= 100) text[size++] = static_cast<char>('0' + n / 100);
    if (n >= 10) text[size++] = static_cast<char>('0' + n / 10 % 10);
    text[size++] = static_cast<char>('0' + n % 10);
    text[size++] = after;
    std::uint64_t entry = std::uint64_t{size} << 32;
    for (unsigned k = 0; k < 4; ++k) entry |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
    table[n] = entry;
  }
  return table;
}

constexpr auto kChannelThenSemicolon = channels(';');
constexpr auto kChannelThenFinal = channels('m');

// "\e[38;2;r;g;bm" in fixed-size copies: the opening, then each channel
// with the byte after it. Every colour of a full redraw may differ, so this
// is as hot as the cell loop.
inline char* putRgbSgr(char* out, std::uint32_t rgb, bool background) {
  std::memcpy(out, background ? "\x1b[48;2;" : "\x1b[38;2;", 8);
  const std::uint64_t red = kChannelThenSemicolon[(rgb >> 16) & 0xFF];
  const std::uint64_t green = kChannelThenSemicolon[(rgb >> 8) & 0xFF];
  const std::uint64_t blue = kChannelThenFinal[rgb & 0xFF];
  // Each copy is 8 bytes: the count past the text is written over next.
  // The offsets are summed apart from `out`, so that the output pointer,
  // which every later write waits on, moves by one addition per colour.
  const std::size_t afterRed = 7 + (red >> 32);
  const std::size_t afterGreen = afterRed + (green >> 32);
  std::memcpy(out + 7, &red, 8);
  std::memcpy(out + afterRed, &green, 8);
  std::memcpy(out + afterGreen, &blue, 8);
  return out + (afterGreen + (blue >> 32));
}

// "\e[38;2;r;g;bm", "\e[38;5;nm", "\e[39m", "\e[3Nm" / "\e[9Nm" and their
// background forms, for a colourCode.
inline char* putColourSgr(char* out, std::uint32_t code, bool background) {
  const auto kind = static_cast<Colour::Kind>(code >> 24);
  const std::uint32_t value = code & 0xFFFFFF;
  if (kind == Colour::Kind::rgb) [[likely]] return putRgbSgr(out, value, background);
  const auto& slots = background ? kBackgroundSlots : kForegroundSlots;
  switch (kind) {
    case Colour::Kind::none:
      return putColour(out, slots[255]);
    case Colour::Kind::palette:
      if (value != 255) return putColour(out, slots[value]);
      std::memcpy(out, background ? "\x1b[48;5;255m" : "\x1b[38;5;255m", 11);
      return out + 11;
    case Colour::Kind::system: {
      // "\e[3Nm", "\e[4Nm", "\e[9Nm", "\e[10Nm"
      const bool bright = value >= 8;
      std::memcpy(out, !bright ? (background ? "\x1b[4" : "\x1b[3") : (background ? "\x1b[10" : "\x1b[9"), 4);
      out += 3 + (bright && background);
      *out++ = static_cast<char>('0' + value % 8);
      *out++ = 'm';
      return out;
    }
    case Colour::Kind::rgb:
      break;
  }
  return putRgbSgr(out, value, background);
}

// The attribute set in bit order, each its own sequence, the underline one
// with its style as a sub-parameter ("\e[4:3m").
// Only an underlined set comes with a style other than single, so the style
// alone tells: a test of the underline bit would be as random as the set.
char* putAttributeSet(char* out, std::uint8_t set, Underline underline) {
  if (underline == Underline::single) [[likely]] return putAttributes(out, set);
  out = putAttributes(out, set & (kUnderlineBit - 1));
  out = put(out, "\x1b[4:"sv);
  *out++ = static_cast<char>('0' + static_cast<unsigned>(underline) + 1);
  *out++ = 'm';
  return putAttributes(out, static_cast<std::uint8_t>(set & ~(2 * kUnderlineBit - 1)));
}

// What the pass needs to know beyond the cells and the options it was
// built for: the texts.
struct Context {
  const Renderer& renderer;
};

inline char* closeLink(char* out, Trackers& t) {
  if (t.link == 0) return out;
  t.link = 0;
  return put(out, kLinkClose);
}

// Where the output ends and which link is open after it.
struct LinkChange {
  char* out;
  std::uint16_t open;
};

// Opens the link of a cell, or closes the one open; an id that was never
// given out draws without a link. The open link comes back as a value: a
// tracker passed by reference would keep all the trackers in memory.
__attribute__((noinline)) LinkChange putLinkChange(char* out, std::uint16_t wanted, std::uint16_t open,
                                                   const Renderer& renderer) {
  const std::string_view uri = renderer.linkUri(wanted);
  if (uri.empty()) {
    if (open == 0) return {out, 0};
    return {put(out, kLinkClose), 0};
  }
  out = put(out, kLinkOpen);
  out = put(out, uri);
  out = put(out, kLinkEnd);
  return {out, wanted};
}

inline char* putLink(char* out, std::uint16_t wanted, Trackers& t, const Renderer& renderer) {
  if (wanted == t.link) return out;
  const LinkChange change = putLinkChange(out, wanted, t.link, renderer);
  t.link = change.open;
  return change.out;
}

// The underline style of an rgb style word. Without a branch: whether a cell
// is underlined, and how, is as random as its attributes.
inline std::uint32_t underlineOf(std::uint32_t style) {
  const std::uint32_t kind = (style >> 24) & 7;
  const std::uint32_t styled = ((style >> 16) & kUnderlineBit) >> 3 & static_cast<std::uint32_t>(kind <= 4);
  return kind & (0 - styled);
}

// The colour code to write for a colour word, as the depth shows it.
template <Layout L, ColorDepth D>
inline std::uint32_t shownCode(std::uint32_t word) {
  if constexpr (L == Layout::rgb && D == ColorDepth::truecolor) {
    // The code of a palette or RGB word is the word itself.
    const bool valid = (word >> 24) == (kColourRgb >> 24) || (word & 0xFFFFFF00) == kColourPalette;
    return valid ? word : 0;
  } else {
    const Colour colour = L == Layout::rgb ? colourOfWord(word) : colourOfByte(word);
    return colourCode(shownColour(colour, D));
  }
}

// One colour: nothing when the word is the one last drawn, or when it shows
// as the colour the terminal already has.
template <Layout L, ColorDepth D>
inline char* putColourChange(char* out, std::uint32_t word, std::uint32_t& lastWord, std::uint32_t& code,
                             bool background) {
  if (word == lastWord) return out;
  lastWord = word;
  const std::uint32_t wanted = shownCode<L, D>(word);
  if (wanted == code) return out;
  code = wanted;
  return putColourSgr(out, wanted, background);
}

// Writes what changes for a cell whose style words differ from the last.
// Inlined into the cell loop, so that the trackers stay in registers.
template <Layout L, ColorDepth D>
inline __attribute__((always_inline)) char* putStyleChange(char* out, const std::uint32_t* words, Trackers& t, const Context& context) {
  const std::uint32_t style = words[0];
  const auto attributes = static_cast<std::uint8_t>(style >> 16);
  Underline underline = Underline::single;
  if constexpr (L == Layout::rgb) underline = static_cast<Underline>(underlineOf(style));
  // SGR has no way to switch one attribute off that works everywhere, so
  // any change of the set, or of the underline's style, goes through a
  // full reset, which also drops the colours (from no attributes to some,
  // none is needed).
  if (attributes != t.attributes || underline != t.underline) {
    if (attributes == 0 || t.attributes != 0) {
      out = put(out, kReset);
      t.fg = t.bg = 0;
      t.fgWord = t.bgWord = L == Layout::rgb ? 0 : 0xFF;
    }
    out = putAttributeSet(out, attributes, underline);
    t.attributes = attributes;
    t.underline = underline;
  }
  if constexpr (D != ColorDepth::none) {
    const std::uint32_t fgWord = L == Layout::rgb ? words[1] : (style & 0xFF);
    const std::uint32_t bgWord = L == Layout::rgb ? words[2] : ((style >> 8) & 0xFF);
    out = putColourChange<L, D>(out, fgWord, t.fgWord, t.fg, false);
    out = putColourChange<L, D>(out, bgWord, t.bgWord, t.bg, true);
  }
  if constexpr (L == Layout::rgb) {
    const auto wantedLink = static_cast<std::uint16_t>(style & 0xFFFF);
    out = putLink(out, wantedLink, t, context.renderer);
  }
  return out;
}

// The attribute set and underline style that a style word asks for, as one
// number (the set in bits 0-7, the underline style above), so that what the
// terminal has is told from the style word last drawn rather than tracked
// beside it.
inline std::uint32_t lookOf(std::uint32_t style) {
  const std::uint32_t attributes = (style >> 16) & 0xFF;
  return attributes | underlineOf(style) << 8;
}

// The rgb layout at 24-bit depth, which a full redraw of a colourful
// interface takes: a colour word shows as itself, so the colour trackers
// hold the shown codes alone and the comparison with the cell drawn last is
// of those codes. Fewer trackers stay in registers through the cell loop.
inline __attribute__((always_inline)) char* putTruecolourStyle(char* out, const std::uint32_t* words, Trackers& t,
                                                               const Context& context) {
  const std::uint32_t style = words[0];
  const std::uint32_t fg = shownCode<Layout::rgb, ColorDepth::truecolor>(words[1]);
  const std::uint32_t bg = shownCode<Layout::rgb, ColorDepth::truecolor>(words[2]);
  // The same style word asks for the same attributes and link, which most
  // cells of a colourful frame share with the cell before.
  if (style != t.style) {
    const std::uint32_t look = lookOf(style);
    const std::uint32_t had = t.look;
    t.look = look;
    // As in putStyleChange: a change of the set goes through a full reset.
    if (look != had) {
      if ((look & 0xFF) == 0 || (had & 0xFF) != 0) {
        out = put(out, kReset);
        t.fg = t.bg = 0;
      }
      out = putAttributeSet(out, static_cast<std::uint8_t>(look), static_cast<Underline>(look >> 8));
    }
  }
  if (fg != t.fg) out = putColourSgr(out, fg, false);
  if (bg != t.bg) out = putColourSgr(out, bg, true);
  t.fg = fg;
  t.bg = bg;
  if (style != t.style) {
    out = putLink(out, static_cast<std::uint16_t>(style & 0xFFFF), t, context.renderer);
    t.style = style;
  }
  return out;
}

// Nothing when the cell's style words are those of the cell drawn last.
template <Layout L, ColorDepth D>
inline char* putStyle(char* out, const std::uint32_t* words, Trackers& t, const Context& context) {
  if constexpr (L == Layout::rgb && D == ColorDepth::truecolor) {
    return putTruecolourStyle(out, words, t, context);
  } else if constexpr (L == Layout::rgb) {
    if (words[0] == t.style && words[1] == t.fgWord && words[2] == t.bgWord) return out;
  } else {
    if (words[0] == t.style) return out;
  }
  out = putStyleChange<L, D>(out, words, t, context);
  t.style = words[0];
  return out;
}

// After the leading reset: no attributes, default colours, no link, which
// is what all-zero rgb words and the basic style word 0x00FFFF ask for.
template <Layout L>
Trackers afterReset() {
  Trackers t;
  if constexpr (L == Layout::basic) {
    t.style = 0x00FFFF;
    t.fgWord = t.bgWord = 0xFF;
  }
  return t;
}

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
  // Cells before this one are drawn even when unchanged: a cluster drawn
  // just before them may have covered them on a terminal that counts it
  // wider.
  std::uint64_t redrawUntil = 0;
};

// "\e[nX": erases n cells from the cursor on, which stays where it is.
inline char* putEraseCells(char* out, unsigned n) {
  *out++ = '\x1b';
  *out++ = '[';
  out = std::to_chars(out, out + 3, n).ptr;
  *out++ = 'X';
  return out;
}

// From cell `next` on, writing into [out, limit + kMaxCellBytes); stops
// early, with `next` at the next changed cell, when the room left might not
// hold another cell.
template <Layout L, ColorDepth D>
char* encodeCells(char* out, const char* limit, std::uint64_t& next, std::uint64_t total,
                  const std::uint32_t* in, std::uint32_t* stored, const Context& context, Trackers& trackers,
                  Walk& walk) {
  constexpr std::uint32_t W = kWords<L>;
  const Renderer& renderer = context.renderer;
  // Worked on in locals, which the compiler can keep in registers.
  Trackers t = trackers;
  Position position = walk.position;
  std::uint64_t i = next;
  std::uint64_t redrawUntil = walk.redrawUntil;
  const auto following = [&](std::uint64_t j) {
    return j + 1 < redrawUntil ? j + 1 : nextChange<L>(in, stored, j + 1, total);
  };
  for (; i < total && out <= limit; i = following(i)) {
    const std::uint32_t* cell = in + W * i;
    std::memcpy(stored + W * i, cell, W * sizeof(std::uint32_t));
    const std::uint32_t cp = cell[0];
    // As in the fast path: the right half of a wide character draws nothing.
    if (cp == WIDE_CONTINUATION) continue;

    position.moveTo(i);
    const std::uint32_t column = position.column(i);
    if (i != t.cursorAt || column == 0) {
      out = putCursor(out, walk.rowPrefix, position.row(), column, renderer.rowOffset());
    }
    out = putStyle<L, D>(out, cell + 1, t, context);
    if (cp - 0x20 < 0x5F) {  // printable ASCII: itself, one column
      *out++ = static_cast<char>(cp);
      t.cursorAt = i + 1;
      continue;
    }
    const std::uint64_t columnsLeft = position.rowEnd() - i;
    if constexpr (L == Layout::rgb) {
      if (cp & kClusterBit) {
        const auto cluster = renderer.cluster(cp);
        if (cluster && cluster->most <= columnsLeft) {
          // Terminals disagree on how wide a cluster is, so every reading
          // must leave the other cells right: the columns it is counted may
          // be drawn fewer, so they are erased first; it may be drawn wider,
          // so the cells it might cover are drawn again after it; and the
          // next cell drawn is placed by a cursor sequence of its own.
          if (cluster->fewest < cluster->columns) out = putEraseCells(out, cluster->columns);
          out = put(out, cluster->utf8);
          t.beyondAscii = true;
          t.cursorAt = kNowhere;
          redrawUntil = std::max(redrawUntil, i + cluster->most);
        } else {
          // Spaces stand in for it over the columns it is counted, which
          // its continuation cell leaves to it.
          const unsigned blanks = cluster && cluster->columns <= columnsLeft ? cluster->columns : 1;
          for (unsigned k = 0; k < blanks; ++k) *out++ = ' ';
          t.cursorAt = i + blanks;
        }
        continue;
      }
    }
    const Glyph glyph = glyphOf(cp, columnsLeft);
    out = putUtf8(out, glyph.ch);
    t.beyondAscii |= glyph.ch >= 0x80;
    t.cursorAt = i + glyph.columns;
    if (glyph.columns > 2) {
      // U+17D8: spaces cover the columns that terminals advancing it by one
      // leave behind, and the next cell is placed afresh (see glyph.hpp).
      for (unsigned k = 1; k < glyph.columns; ++k) *out++ = ' ';
      t.cursorAt = kNowhere;
    }
  }
  trackers = t;
  walk.position = position;
  walk.redrawUntil = redrawUntil;
  next = i;
  return out;
}

template <Layout L, ColorDepth D>
UpdateCharacters encodeLayout(Renderer& renderer, const std::uint32_t* in, std::uint64_t total,
                              std::string& update) {
  std::uint32_t* stored = renderer.previousFrame().words().data();
  const Context context{renderer};
  Trackers trackers = afterReset<L>();
  Walk walk{Position(renderer.width()), {}};
  // Grows the update whenever the room left might not hold one more cell.
  const auto encodeInto = [&](std::uint64_t& i) {
    const std::size_t used = update.size();
    const std::size_t room = std::max(update.capacity(), 2 * used + 2 * kMaxCellBytes);
    if (!allocation::roomToGrow(update.capacity(), room)) {
      renderer.noteOutOfMemory();
      i = total;
      return;
    }
    update.resize_and_overwrite(room, [&](char* data, std::size_t size) {
      char* end = encodeCells<L, D>(data + used, data + size - kMaxCellBytes, i, total, in, stored, context,
                                 trackers, walk);
      // No link state survives the update.
      if (i == total) end = closeLink(end, trackers);
      return static_cast<std::size_t>(end - data);
    });
  };
  for (std::uint64_t i = skipUnchanged<L>(in, stored, 0, total); i < total;) encodeInto(i);
  return trackers.beyondAscii ? UpdateCharacters::beyondAscii : UpdateCharacters::ascii;
}

}  // namespace

namespace {

// One pass built for each layout and depth, so that neither is asked again
// per cell.
template <Layout L>
UpdateCharacters encodeAtDepth(Renderer& renderer, const std::uint32_t* cells, std::uint64_t total,
                               std::string& update) {
  switch (renderer.options().colors) {
    case ColorDepth::truecolor: return encodeLayout<L, ColorDepth::truecolor>(renderer, cells, total, update);
    case ColorDepth::palette256: return encodeLayout<L, ColorDepth::palette256>(renderer, cells, total, update);
    case ColorDepth::palette16: return encodeLayout<L, ColorDepth::palette16>(renderer, cells, total, update);
    case ColorDepth::none: break;
  }
  return encodeLayout<L, ColorDepth::none>(renderer, cells, total, update);
}

}  // namespace

UpdateCharacters encodeRichChanges(Renderer& renderer, const std::uint32_t* cells, std::uint64_t total,
                                   std::string& update) {
  if (renderer.options().layout == Layout::rgb) return encodeAtDepth<Layout::rgb>(renderer, cells, total, update);
  return encodeAtDepth<Layout::basic>(renderer, cells, total, update);
}

}  // namespace celldelta
