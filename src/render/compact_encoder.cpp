// The road of one compact update:
//
// 1. Refuse a cell array too short for the grid; an unchanged frame ends
//    with an empty update after one search over it.
// 2. With fullWidth, and while the terminal rows show the stored frame,
//    look for rows that moved; scroll them on the terminal when that saves
//    bytes, and move them in the stored frame too.
// 3. Row by row, each changed cell is stored and drawn: the shortest move
//    to it, one SGR sequence for what differs from the pen, a hyperlink
//    change, its text. A row that ends in blanks is also tried ending in
//    an erase (CSI K where the grid spans whole rows, else CSI n X, which
//    stops at the grid's edge), and the shorter of the two is kept.
#include "render/compact_encoder.hpp"

#include "render/allocation.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "render/colour_depth.hpp"
#include "render/cursor_move.hpp"
#include "render/first_difference.hpp"
#include "render/glyph.hpp"
#include "render/last_cell.hpp"
#include "render/plain_run.hpp"
#include "render/scroll_plan.hpp"
#include "render/sgr_merge.hpp"
#include "render/text_checks.hpp"
#include "render/update_bytes.hpp"

namespace celldelta {
namespace {

using namespace std::string_view_literals;

// The two layouts as the pass reads them.
struct BasicLayout {
  static constexpr Layout kLayout = Layout::basic;
  static constexpr unsigned kWords = 2;
  static constexpr bool kPlainRuns = true;
  static constexpr std::array<std::uint32_t, kWords> kBlank{0x20, 0x0000FFFF};
  static CellStyle style(const std::uint32_t* cell) { return styleOfBasic(cell[1]); }
};

struct RgbLayout {
  static constexpr Layout kLayout = Layout::rgb;
  static constexpr unsigned kWords = 4;
  static constexpr bool kPlainRuns = false;
  static constexpr std::array<std::uint32_t, kWords> kBlank{0x20, 0, 0, 0};
  static CellStyle style(const std::uint32_t* cell) { return styleOfRgb(cell[1], cell[2], cell[3]); }
};

// The update string, grown as it is written, with room asked for ahead of
// each piece. Its ends are kept as pointers, so that asking for room costs
// one compare and no trip through the string.
class Writer {
 public:
  explicit Writer(std::string& s) : s_(s), begin_(s.data()), end_(begin_ + s.size()), at_(begin_) {}
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
    return at_;
  }
  void advance(char* end) { at_ = end; }
  void put(std::string_view bytes) { advance(update_bytes::put(room(bytes.size()), bytes)); }
  std::size_t size() const { return static_cast<std::size_t>(at_ - begin_); }
  void cut(std::size_t size) { at_ = begin_ + size; }
  void finish() { s_.resize(failed_ ? 0 : size()); }
  // Whether a growth found no memory; what was written since is lost.
  bool failed() const noexcept { return failed_; }

 private:
  void grow(std::size_t n) {
    const std::size_t used = size();
    // The storage kept from the updates before, at once, before doubling.
    const std::size_t size = std::max({2 * s_.size(), used + n, s_.capacity(), std::size_t{8192}});
    if (failed_ || !allocation::roomToGrow(s_.capacity(), size)) return discardFrom(n);
    s_.resize_and_overwrite(size, [](char*, std::size_t all) { return all; });
    begin_ = s_.data();
    end_ = begin_ + s_.size();
    at_ = begin_ + used;
  }

  // Without the room the pass still runs to its end, into storage that
  // nobody reads: the string's own when it is large enough, else a sink.
  void discardFrom(std::size_t n) {
    failed_ = true;
    static char sink[kSinkBytes];
    const bool own = s_.size() >= n;
    // One piece is a few escape sequences, a link's URI or a row's text.
    if (!own && n > kSinkBytes) std::abort();
    begin_ = own ? s_.data() : sink;
    end_ = begin_ + (own ? s_.size() : kSinkBytes);
    at_ = begin_;
  }

  static constexpr std::size_t kSinkBytes = 1 << 20;
  std::string& s_;
  char* begin_;
  char* end_;
  char* at_;
  bool failed_ = false;
};

// Room one cell may take besides link and cluster text: a move, an SGR
// change, a 4-byte character.
constexpr std::size_t kCellRoom = cursor::kMaxMoveBytes + sgr::kChangeRoom + 8;
// More than this many unchanged cells are never written again instead of a move.
constexpr std::uint32_t kLongestRewrite = 3;

constexpr std::string_view kLinkClose = "\x1b]8;;\x1b\\"sv;

// The style with its colours as the depth writes them; at depth none every
// colour is left as the default, which no SGR sequence then needs to name.
CellStyle writtenStyle(CellStyle style, ColorDepth depth) {
  const bool anyRgb = style.fg.kind == Colour::Kind::rgb || style.bg.kind == Colour::Kind::rgb;
  if (depth == ColorDepth::truecolor || (depth == ColorDepth::palette256 && !anyRgb)) return style;
  style.fg = writtenColour(style.fg, depth).value_or(Colour{});
  style.bg = writtenColour(style.bg, depth).value_or(Colour{});
  return style;
}

// What the terminal is taken to have; a copy is the state to go back to
// when one way of drawing a row's end is dropped for another.
struct TerminalState {
  cursor::Position cursor;
  CellStyle pen;
  bool penKnown = false;
  bool keyValid = false;  // penKey names the cell words that gave the pen
  std::array<std::uint32_t, 3> penKey{};
  std::uint16_t link = 0;  // the hyperlink open, 0 for none
  bool penFromKey = false;  // pen is out of date: penKey (basic) says what it is
  char32_t written = 0;    // every character written, or-ed together
  std::size_t bytes = 0;   // the update's size
};

struct PassResult {
  UpdateCharacters characters;
  bool everyCellDrawn;
};

// Scroll regions are unreliable in Windows consoles; deleting and inserting
// lines moves the same rows without one.
scroll::Method scrollMethod(const Renderer& renderer) {
  return renderer.options().windowsConsole ? scroll::Method::lines : scroll::Method::region;
}

template <class Layout>
class CompactPass {
  static constexpr unsigned kW = Layout::kWords;

 public:
  CompactPass(Renderer& renderer, const std::uint32_t* in, std::string& update)
      : renderer_(renderer), in_(in), stored_(renderer.previousFrame().words().data()),
        width_(renderer.width()), height_(renderer.height()), depth_(renderer.options().colors), out_(update) {
    rows_.offset = renderer.rowOffset();
    rows_.relativeMoves = std::uint32_t{rows_.offset} + height_ <= 0xFFFF;
  }

  // The whole update, after the scroll if one is given. A pass gives up
  // (returns nothing) once it has written more than `budget` bytes: the
  // other way is shorter then.
  std::optional<PassResult> run(const std::optional<scroll::Plan>& plan, std::size_t budget) {
    const std::uint64_t total = std::uint64_t{width_} * height_;
    if (plan) scrollBy(*plan);
    const bool lastCell = renderer_.options().windowsConsole &&
                          last_cell::mayBeWritten(in_, stored_, width_, height_, kW);
    if (lastCell) out_.put(last_cell::kAutowrapOff);
    for (std::uint64_t i = nextChange(0, total); i < total;) {
      const auto y = static_cast<std::uint32_t>(i / width_);
      drawRow(y, static_cast<std::uint32_t>(i - std::uint64_t{y} * width_));
      if (out_.size() > budget) return std::nullopt;
      i = nextChange(std::uint64_t{y + 1} * width_, total);
    }
    if (t_.link != 0) out_.put(kLinkClose);
    if (lastCell) out_.put(last_cell::kAutowrapOn);
    out_.finish();
    if (out_.failed()) renderer_.noteOutOfMemory();
    return PassResult{t_.written < 0x80 ? UpdateCharacters::ascii : UpdateCharacters::beyondAscii,
                      changed_ == total};
  }

 private:
  const std::uint32_t* cellIn(std::uint64_t i) const { return in_ + i * kW; }
  std::uint32_t* cellStored(std::uint64_t i) const { return stored_ + i * kW; }

  bool differs(std::uint64_t i) const { return std::memcmp(cellIn(i), cellStored(i), kW * 4) != 0; }

  // The first changed cell at or after i (below end), or end.
  std::uint64_t nextChange(std::uint64_t i, std::uint64_t end) const {
    if (i >= end || differs(i)) return i;
    return i + firstDifference(cellIn(i), cellStored(i), static_cast<std::size_t>((end - i) * kW)) / kW;
  }

  std::uint64_t index(std::uint32_t y, std::uint32_t x) const { return std::uint64_t{y} * width_ + x; }

  void scrollBy(const scroll::Plan& plan) {
    // Scrolling fills the uncovered rows with the pen's background.
    setPen(CellStyle{}, nullptr);
    out_.advance(scroll::put(out_.room(scroll::kMaxScrollBytes), plan, rows_.offset, scrollMethod(renderer_)));
    scroll::apply(plan, stored_, width_, kW, Layout::kBlank);
    t_.cursor.known = false;  // a region moves the cursor home, and lines put it in column 1
  }

  // --- Rows -------------------------------------------------------------------

  // Whether a cell is blank as drawn: a space with no background, underline,
  // inverse, crossed-out or link, which an erase leaves the same.
  bool blank(const std::uint32_t* cell, std::uint32_t columnsLeft) const {
    const std::uint32_t cp = cell[0];
    // The right half of a wide character is drawn by its left half.
    if (cp != 0x20 && (cp == WIDE_CONTINUATION || cluster(cp, columnsLeft) || glyphOf(cp, columnsLeft).ch != U' ' ||
                       glyphOf(cp, columnsLeft).columns != 1)) {
      return false;
    }
    const CellStyle s = Layout::style(cell);
    const bool noBackground = s.bg.kind == Colour::Kind::none || depth_ == ColorDepth::none;
    return noBackground && (s.attributes & sgr::kVisibleOnBlank) == 0 && linkOf(cell) == 0;
  }

  // The column where row y's closing run of blanks starts (width_ when the
  // row ends in something else), found once per row when first asked for.
  std::uint32_t closingBlanks(std::uint32_t y) {
    if (closingBlanks_ == kNotKnown) {
      // Most closing blanks are the plain space: its words are matched
      // first, a whole cell at a time.
      const std::uint32_t* row = cellIn(index(y, 0));
      std::uint32_t x = width_;
      while (x > 0) {
        const std::uint32_t* cell = row + std::size_t{x - 1} * kW;
        if (std::memcmp(cell, Layout::kBlank.data(), kW * 4) != 0 && !blank(cell, width_ - x + 1)) break;
        --x;
      }
      closingBlanks_ = x;
    }
    return closingBlanks_;
  }

  void drawRow(std::uint32_t y, std::uint32_t first) {
    closingBlanks_ = kNotKnown;
    drawCells(y, first, width_, true);
  }

  // The changed cells from x on, all of them blanks, drawn or erased,
  // whichever is shorter. Both ways start from the same state: the erase is
  // measured (it stores nothing), then the cells drawn (which stores them),
  // and the erase is written again if it was the shorter. An erase resets
  // the pen that the draw would have left, and the cells after it may want
  // that pen back: the erase counts what going back would cost, so that
  // saving bytes here never costs more further on.
  void eraseOrDraw(std::uint32_t y, std::uint32_t x) {
    const TerminalState before = snapshot();
    putErase(y, x);
    const std::size_t eraseBytes = out_.size() - before.bytes;
    const CellStyle erasedPen = pen();
    restore(before);
    drawCells(y, x, width_, false);
    const std::size_t drawBytes = out_.size() - before.bytes;
    if (eraseBytes >= drawBytes) return;
    std::array<char, sgr::kChangeRoom> back{};
    const std::size_t backBytes =
        static_cast<std::size_t>(sgr::putChange(back.data(), erasedPen, true, pen()) - back.data());
    if (eraseBytes + backBytes <= drawBytes) {
      restore(before);
      putErase(y, x);
    }
  }

  TerminalState snapshot() {
    t_.bytes = out_.size();
    return t_;
  }
  void restore(const TerminalState& s) {
    t_ = s;
    out_.cut(s.bytes);
  }

  void putErase(std::uint32_t y, std::uint32_t x) {
    moveTo(y, x);
    if (t_.link != 0) closeLink();
    if (!t_.penKnown || pen().bg.kind != Colour::Kind::none || (pen().attributes & sgr::kVisibleOnBlank)) {
      CellStyle safe = t_.penKnown ? pen() : CellStyle{};
      safe.bg = {};
      safe.attributes &= static_cast<std::uint8_t>(~sgr::kVisibleOnBlank);
      setPen(safe, nullptr);
    }
    // CSI K erases to the terminal's right margin, which only a grid that
    // spans whole rows may do; elsewhere the erase stops at the grid's edge.
    if (renderer_.options().fullWidth) {
      out_.put("\x1b[K"sv);
    } else {
      char* out = out_.room(16);
      *out++ = '\x1b';
      *out++ = '[';
      out = std::to_chars(out, out + 10, width_ - x).ptr;
      *out++ = 'X';
      out_.advance(out);
    }
  }

  // --- Cells -------------------------------------------------------------------

  // The changed cells of row y in [from, to); with mayErase, a changed blank
  // that only blanks follow hands the rest of the row to eraseOrDraw.
  void drawCells(std::uint32_t y, std::uint32_t from, std::uint32_t to, bool mayErase) {
    const std::uint64_t rowStart = index(y, 0);
    const auto following = [&](std::uint64_t j) {
      return j + 1 < redrawUntil_ ? j + 1 : nextChange(j + 1, rowStart + to);
    };
    for (std::uint64_t i = rowStart + from; i < rowStart + to; i = following(i)) {
      const std::uint32_t* cell = cellIn(i);
      if (mayErase && blank(cell, static_cast<std::uint32_t>(rowStart + width_ - i)) &&
          i - rowStart >= closingBlanks(y)) {
        eraseOrDraw(y, static_cast<std::uint32_t>(i - rowStart));
        return;
      }
      std::memcpy(cellStored(i), cell, kW * 4);
      ++changed_;
      // The right half of a wide character draws nothing.
      if (cell[0] == WIDE_CONTINUATION) continue;
      const auto x = static_cast<std::uint32_t>(i - rowStart);
      const auto clusterText = cluster(cell[0], width_ - x);
      out_.room(kCellRoom);
      moveTo(y, x);
      usePen(cell);
      useLink(cell);
      if (clusterText) {
        // Terminals disagree on how wide a cluster is, so every reading must
        // leave the other cells right: the columns it is counted may be
        // drawn fewer, so they are erased first; it may be drawn wider, so
        // the cells it might cover are drawn again after it; and the next
        // cell drawn gets a move of its own.
        if (clusterText->fewest < clusterText->columns) {
          char* out = out_.room(8);
          *out++ = '\x1b';
          *out++ = '[';
          out = std::to_chars(out, out + 3, clusterText->columns).ptr;
          *out++ = 'X';
          out_.advance(out);
        }
        out_.put(clusterText->utf8);
        t_.written |= 0x80;
        t_.cursor.known = false;
        redrawUntil_ = std::max(redrawUntil_, i + clusterText->most);
        continue;
      }
      if (const unsigned blanks = standInColumns(cell[0], width_ - x); blanks > 1) {
        // Spaces stand in for a cluster too wide for what is left of the row
        // over the columns it is counted, which its continuation cell
        // leaves to it.
        char* out = out_.room(blanks);
        for (unsigned k = 0; k < blanks; ++k) *out++ = ' ';
        out_.advance(out);
        t_.written |= ' ';
        t_.cursor.column = x + blanks;
        if (t_.cursor.column >= width_) t_.cursor.known = false;
        continue;
      }
      const Glyph glyph = glyphOf(cell[0], width_ - x);
      char* out = update_bytes::putUtf8(out_.room(8), glyph.ch);
      t_.written |= glyph.ch;
      t_.cursor.column = x + glyph.columns;
      if (glyph.columns > 2) {
        // U+17D8: spaces cover the columns that terminals advancing it by one
        // leave behind, and the next cell is placed afresh (see glyph.hpp).
        for (unsigned k = 1; k < glyph.columns; ++k) *out++ = ' ';
        out_.advance(out);
        t_.cursor.known = false;
        continue;
      }
      if constexpr (Layout::kPlainRuns) {
        if (glyph.ch - 0x20 < 0x5F) i = takePlainRun(out, i, rowStart + to, mayErase ? y : kNotKnown);
      }
      out_.advance(out);
      // At the right margin terminals differ: the position is not known.
      if (t_.cursor.column >= width_) t_.cursor.known = false;
    }
  }

  // The text of a cluster cell that fits in what is left of the row; a
  // cluster that does not, or a word never given out, draws as a space.
  std::optional<ClusterView> cluster(std::uint32_t cp, std::uint32_t columnsLeft) const {
    if constexpr (Layout::kLayout == celldelta::Layout::rgb) {
      if (cp & kClusterBit) {
        const auto view = renderer_.cluster(cp);
        // Only where it fits however wide a terminal draws it.
        if (view && view->most <= columnsLeft) return view;
      }
    }
    return std::nullopt;
  }

  // The columns of spaces that stand in for a cluster that does not fit in
  // what is left of the row however wide a terminal draws it; 0 for any
  // other word.
  unsigned standInColumns(std::uint32_t cp, std::uint32_t columnsLeft) const {
    if constexpr (Layout::kLayout == celldelta::Layout::rgb) {
      if (cp & kClusterBit) {
        const auto view = renderer_.cluster(cp);
        if (view && view->columns <= columnsLeft && view->most > columnsLeft) return view->columns;
      }
    }
    return 0;
  }

  // Cells right of a printable ASCII character in its style word, one byte
  // each, up to the row's closing blanks when they may be erased (y given).
  // Returns the last cell taken.
  std::uint64_t takePlainRun(char*& out, std::uint64_t i, std::uint64_t end, std::uint32_t y) {
    const std::uint64_t j = i + 1;
    const std::uint32_t style = in_[i * kW + 1];
    if (j >= end || !plain_run::joins(in_, stored_, j, style)) return i;
    if (y != kNotKnown) end = std::min(end, index(y, closingBlanks(y)));
    if (j >= end) return i;
    out_.advance(out);
    out = out_.room(end - j + 8);
    const std::uint64_t after = plain_run::Portable::take(out, j, end, style, in_, stored_);
    t_.cursor.column += static_cast<std::uint32_t>(after - j);
    changed_ += after - j;
    return after - 1;
  }

  // The cursor to (y, x): the shortest move, or the unchanged cells between
  // written again when they are fewer bytes and need no other pen or link.
  void moveTo(std::uint32_t y, std::uint32_t x) {
    const cursor::Position& at = t_.cursor;
    if (at.known && at.row == y && at.column == x) return;
    if (at.known && at.row == y && x > at.column && x - at.column <= kLongestRewrite && t_.keyValid) {
      const std::size_t cost = cursor::moveCost(at, y, x, rows_);
      const std::uint32_t gap = x - at.column;
      if (gap <= cost && rewritable(y, at.column, x)) {
        char* out = out_.room(gap);
        for (std::uint32_t c = at.column; c < x; ++c) *out++ = static_cast<char>(cellIn(index(y, c))[0]);
        out_.advance(out);
        t_.cursor.column = x;
        return;
      }
    }
    out_.advance(cursor::putMove(out_.room(cursor::kMaxMoveBytes), at, y, x, rows_));
    t_.cursor = {true, y, x};
  }

  bool rewritable(std::uint32_t y, std::uint32_t from, std::uint32_t to) const {
    for (std::uint32_t c = from; c < to; ++c) {
      const std::uint32_t* cell = cellIn(index(y, c));
      if (cell[0] - 0x20 >= 0x5F || !samePenKey(cell) || linkOf(cell) != t_.link) return false;
    }
    return true;
  }

  bool samePenKey(const std::uint32_t* cell) const {
    return std::memcmp(cell + 1, t_.penKey.data(), (kW - 1) * 4) == 0;
  }

  void usePen(const std::uint32_t* cell) {
    if (t_.keyValid && samePenKey(cell)) return;
    if constexpr (Layout::kLayout == celldelta::Layout::basic) {
      // Where every basic colour is written as it is, the words decide alone.
      if (depth_ == ColorDepth::truecolor || depth_ == ColorDepth::palette256) {
        const std::uint32_t from = t_.keyValid ? t_.penKey[0] & 0xFFFFFF : basicWordOf(pen());
        char* out = out_.room(sgr::kChangeRoom);
        out_.advance(sgr::putBasicChange(out, from, t_.penKnown, cell[1] & 0xFFFFFF));
        t_.penKnown = true;
        t_.keyValid = true;
        t_.penKey[0] = cell[1];
        t_.penFromKey = true;
        return;
      }
    }
    setPen(writtenStyle(Layout::style(cell), depth_), cell);
  }

  // The pen as a CellStyle, made from the basic style word that set it last.
  const CellStyle& pen() {
    if (t_.penFromKey) {
      t_.pen = styleOfBasic(t_.penKey[0]);
      t_.penFromKey = false;
    }
    return t_.pen;
  }

  static std::uint32_t basicWordOf(const CellStyle& s) {
    const auto byteOf = [](const Colour& c) { return c.kind == Colour::Kind::none ? 255u : c.value & 0xFF; };
    return std::uint32_t{s.attributes} << 16 | byteOf(s.bg) << 8 | byteOf(s.fg);
  }

  // Changes the pen; `cell` gives the words it came from, if any.
  void setPen(const CellStyle& wanted, const std::uint32_t* cell) {
    char* out = out_.room(sgr::kChangeRoom);
    out_.advance(sgr::putChange(out, pen(), t_.penKnown, wanted));
    t_.pen = wanted;
    t_.penKnown = true;
    t_.keyValid = cell != nullptr;
    if (cell) std::memcpy(t_.penKey.data(), cell + 1, (kW - 1) * 4);
  }

  // --- Hyperlinks ---------------------------------------------------------------

  // A link id that was never given out draws without a link.
  std::uint16_t linkOf(const std::uint32_t* cell) const {
    if constexpr (Layout::kLayout == celldelta::Layout::rgb) {
      const auto id = static_cast<std::uint16_t>(cell[1] & 0xFFFF);
      return renderer_.linkUri(id).empty() ? 0 : id;
    }
    return 0;
  }

  void useLink(const std::uint32_t* cell) {
    const std::uint16_t link = linkOf(cell);
    if (link == t_.link) return;
    // A link opened replaces the one open: a close is needed only for none.
    if (link == 0) {
      closeLink();
      return;
    }
    const std::string_view uri = renderer_.linkUri(link);
    char* out = update_bytes::put(out_.room(uri.size() + 8), "\x1b]8;;"sv);
    out = update_bytes::put(out, uri);
    out_.advance(update_bytes::put(out, "\x1b\\"sv));
    t_.link = link;
  }

  void closeLink() {
    out_.put(kLinkClose);
    t_.link = 0;
  }

  Renderer& renderer_;
  // Cells before this one are drawn even when unchanged: a cluster drawn
  // just before them may have covered them on a terminal that counts it
  // wider.
  std::uint64_t redrawUntil_ = 0;
  const std::uint32_t* in_;
  std::uint32_t* stored_;
  std::uint32_t width_;
  std::uint32_t height_;
  ColorDepth depth_;
  cursor::Rows rows_;
  Writer out_;
  TerminalState t_;
  std::uint64_t changed_ = 0;
  static constexpr std::uint32_t kNotKnown = 0xFFFFFFFF;
  std::uint32_t closingBlanks_ = kNotKnown;
};

// Whether rows may be scrolled: only whole terminal rows, only while they
// show the stored frame, and only where no row number wraps.
bool mayScroll(const Renderer& renderer) {
  return renderer.options().fullWidth && renderer.rowsInPlace() && renderer.height() >= 2 &&
         std::uint32_t{renderer.rowOffset()} + renderer.height() <= 0xFFFF;
}

// A frame with changes. When some rows look moved, the update is made both
// ways, with the scroll and without (the second stopping as soon as it is
// the longer), and the shorter is kept. Either way the stored frame ends
// equal to the frame.
template <class Layout>
UpdateCharacters encodeChanged(Renderer& renderer, const std::uint32_t* in) {
  constexpr unsigned kW = Layout::kWords;
  std::string& update = renderer.updateBuffer();
  std::optional<scroll::Plan> plan;
  if (mayScroll(renderer)) {
    const scroll::Frame next{in, renderer.width(), renderer.height(), kW};
    const scroll::Frame stored{renderer.previousFrame().words().data(), renderer.width(), renderer.height(), kW};
    plan = scroll::plan(next, stored, Layout::kBlank, renderer.rowOffset(), renderer.scrollScratch(),
                        scrollMethod(renderer));
    // Trying the scroll keeps a copy of the stored frame; without the room
    // for it the update is made the one way.
    const std::size_t copyBytes = stored.width * std::size_t{stored.height} * kW * sizeof(std::uint32_t);
    if (plan && !allocation::roomToGrow(renderer.scrollScratch().storedBefore.capacity(),
                                        copyBytes / sizeof(std::uint32_t), sizeof(std::uint32_t))) {
      plan.reset();
    }
  }
  std::optional<PassResult> result;
  if (!plan) {
    result = CompactPass<Layout>(renderer, in, update).run(std::nullopt, SIZE_MAX);
  } else {
    scroll::Scratch& scratch = renderer.scrollScratch();
    const auto stored = renderer.previousFrame().words();
    scratch.storedBefore.assign(stored.begin(), stored.end());
    scratch.scrolled.clear();
    const auto scrolled = CompactPass<Layout>(renderer, in, scratch.scrolled).run(plan, SIZE_MAX);
    std::ranges::copy(scratch.storedBefore, stored.begin());
    result = CompactPass<Layout>(renderer, in, update).run(std::nullopt, scratch.scrolled.size());
    if (!result) {
      update.swap(scratch.scrolled);
      std::memcpy(stored.data(), in, stored.size_bytes());
      result = scrolled;
    }
  }
  if (result->everyCellDrawn) renderer.setRowsInPlace();
  // The stored frame now holds this frame: its row prints are the stored ones.
  scroll::Scratch& scratch = renderer.scrollScratch();
  if (scratch.newPrintsMade) std::swap(scratch.storedPrints, scratch.newPrints);
  scratch.storedPrintsValid = scratch.newPrintsMade;
  scratch.newPrintsMade = false;
  return result->characters;
}

}  // namespace

std::expected<Update, EncodeError> encodeCompactUpdate(Renderer& renderer, std::span<const std::uint32_t> cells) {
  const unsigned words = renderer.wordsPerCell();
  const std::uint64_t total = cellCount(renderer.width(), renderer.height());
  if (cells.size() / words < total) return std::unexpected(CellArrayTooShort{total * words, cells.size()});
  std::string& update = renderer.updateBuffer();
  UpdateCharacters characters = UpdateCharacters::ascii;
  const bool made = allocation::catchingOutOfMemory(
      [&] {
        renderer.startUpdate();
        const std::uint32_t* stored = renderer.previousFrame().words().data();
        const auto frameWords = static_cast<std::size_t>(total * words);
        if (total != 0 && firstDifference(cells.data(), stored, frameWords) != frameWords) {
          characters = renderer.options().layout == Layout::basic ? encodeChanged<BasicLayout>(renderer, cells.data())
                                                                  : encodeChanged<RgbLayout>(renderer, cells.data());
        }
        return !renderer.takeOutOfMemory();
      },
      [] { return false; });
  if (!made) {
    renderer.forgetScreen();
    return std::unexpected(UpdateAllocationError{renderer.width(), renderer.height()});
  }
  return Update{update, characters};
}

}  // namespace celldelta
