// The road of one frame, from cells to the update string:
//
// 1. Refuse a cell array too short for the grid, before anything is touched.
// 2. Start the update with a reset, which also fixes what the trackers assume.
// 3. Walk the changed cells in row-major order: the vector search skips
//    unchanged stretches (an unchanged frame is one search over the whole
//    frame, and ends there), each changed cell is stored at once, and it
//    gets a cursor sequence only when the cursor is not already there, SGR
//    only for what differs from the trackers, then its character in UTF-8.
//    Same-style one-byte characters that follow take a path of their own.
#include "render/frame_encoder.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "render/compact_encoder.hpp"
#include "render/allocation.hpp"
#include "render/first_difference.hpp"
#include "render/glyph.hpp"
#include "render/grid_position.hpp"
#include "render/last_cell.hpp"
#include "render/plain_run.hpp"
#include "render/rich_encoder.hpp"
#include "render/update_bytes.hpp"

namespace celldelta {
namespace {

using namespace std::string_view_literals;
using namespace update_bytes;

// The attribute set and colours as the style word has them (attributes in
// bits 16-23, background in 8-15, foreground in 0-7), so that a cell in the
// style of the one before is told by one comparison.
constexpr std::uint32_t kStyleBits = 0xFFFFFF;
constexpr std::uint32_t kAfterReset = 0x00FFFF;  // no attributes, default colours

// What the terminal is taken to have after the bytes emitted so far. The
// leading reset of every update establishes the initial attribute and colour
// values; no cursor position is assumed, since no grid row is 0xFFFFFFFF.
struct Trackers {
  std::uint32_t style = kAfterReset;
  std::uint32_t lastRow = 0xFFFFFFFF;
  std::uint32_t lastColumn = 0xFFFFFFFF;  // the cursor stands at lastColumn + 1
  char32_t written = 0;  // every character written outside plain runs, or-ed together
};

// Room one cell may write into: cursor "\e[65535;65535H" (14, from a 16-byte
// copy), reset (4), then the fixed-size copies of the attribute set (32) and
// two colours (16 each, of which at most 11 are kept), and a 4-byte
// character with up to two spaces after it: 79 bytes at most.
constexpr std::size_t kMaxCellBytes = 96;

// No grid row has this number: a tracker holding it says the cursor could
// be anywhere, so the next cell drawn gets a cursor sequence.
constexpr std::uint32_t kUnknownRow = 0xFFFFFFFF;

// The one character counted 3 columns (U+17D8) is advanced 1 column by most
// terminals, which would leave the two cells it covers showing what was
// there before. Spaces after it cover them on those terminals; since a
// terminal that advances 3 ends up 2 columns further on, the cursor is
// taken as unknown afterwards, so both kinds place the next cell right.
inline char* putCoveredColumns(char* out, unsigned columns, Trackers& t) {
  for (unsigned k = 1; k < columns; ++k) *out++ = ' ';
  t.lastRow = kUnknownRow;
  return out;
}

// Attributes first: SGR has no way to switch one attribute off that works
// everywhere, so any change of the set goes through a full reset, which also
// drops the colours and makes them go out again below (from no attributes to
// some, none is needed). Each part is one copy of a fixed-size slot.
inline char* putStyleChange(char* out, std::uint32_t wanted, Trackers& t) {
  const std::uint32_t attributes = wanted >> 16;
  std::uint32_t had = t.style;
  if (attributes != (had >> 16)) {
    if (attributes == 0 || (had >> 16) != 0) {
      std::memcpy(out, kReset.data(), kReset.size());
      out += kReset.size();
      had = kAfterReset;
    }
    out = putAttributes(out, static_cast<std::uint8_t>(attributes));
  }
  if ((wanted & 0xFF) != (had & 0xFF)) out = putColour(out, kForegroundSlots[wanted & 0xFF]);
  if ((wanted & 0xFF00) != (had & 0xFF00)) out = putColour(out, kBackgroundSlots[(wanted >> 8) & 0xFF]);
  t.style = wanted;
  return out;
}

inline char* putStyle(char* out, std::uint32_t style, Trackers& t) {
  const std::uint32_t wanted = style & kStyleBits;
  return wanted == t.style ? out : putStyleChange(out, wanted, t);
}

bool cellDiffers(const std::uint32_t* cells, const std::uint32_t* stored, std::uint64_t i) {
  return cells[2 * i] != stored[2 * i] || cells[2 * i + 1] != stored[2 * i + 1];
}

// The index of the first changed cell at or after i, or total. Most of a
// frame is usually unchanged, so the search runs over whole vectors of words.
std::uint64_t skipUnchanged(const std::uint32_t* cells, const std::uint32_t* stored,
                            std::uint64_t i, std::uint64_t total) {
  const std::size_t words = static_cast<std::size_t>(2 * (total - i));
  return i + firstDifference(cells + 2 * i, stored + 2 * i, words) / 2;
}

// The next cell is tried inline: in a densely changed frame it is the answer.
inline std::uint64_t nextChange(const std::uint32_t* cells, const std::uint32_t* stored,
                                std::uint64_t i, std::uint64_t total) {
  if (i < total && cellDiffers(cells, stored, i)) return i;
  return skipUnchanged(cells, stored, i, total);
}

// After a printable ASCII character, the cells that continue its plain run
// (if the next one does) take the run's own path. Returns the index of the
// last cell handled.
template <class Run>
inline __attribute__((always_inline)) std::uint64_t takePlainRun(
    char*& out, const char* end, std::uint64_t i, std::uint64_t rowEnd, std::uint32_t style,
    const std::uint32_t* in, std::uint32_t* stored, Trackers& t) {
  const std::uint64_t j = i + 1;
  if (j >= rowEnd || !plain_run::joins(in, stored, j, style)) return i;
  // One byte per cell kept, and up to 8 written past them.
  const std::uint64_t stop = std::min(rowEnd, j + static_cast<std::uint64_t>(end - out) - 8);
  const std::uint64_t after = Run::take(out, j, stop, style, in, stored);
  t.lastColumn += static_cast<std::uint32_t>(after - j);
  return after - 1;
}

// The state that the pass carries from cell to cell.
struct PassState {
  Position position;
  Trackers trackers;
  RowPrefix rowPrefix;
};

// One pass over the cells in row-major order, from cell `next` on, writing
// into [out, limit + kMaxCellBytes). Each changed cell is stored as soon as it
// is handled, so after the last cell the stored frame equals the cells.
// Returns where the output ends; stops early, with `next` at the next changed
// cell, when the room left might not hold another cell.
template <class Run>
inline __attribute__((always_inline)) char* encodeCellsWith(
    char* out, const char* limit, std::uint64_t& next, std::uint64_t total, const std::uint32_t* in,
    std::uint32_t* stored, std::uint16_t rowOffset, PassState& state) {
  // Worked on in locals, which the compiler can keep in registers.
  Position position = state.position;
  Trackers t = state.trackers;
  std::uint64_t i = next;
  for (; i < total && out <= limit; i = nextChange(in, stored, i + 1, total)) {
    const std::uint32_t cp = in[2 * i];
    const std::uint32_t style = in[2 * i + 1];
    stored[2 * i] = cp;
    stored[2 * i + 1] = style;

    // The right half of a wide character draws nothing and moves no tracker:
    // if the character on its left was just written, the cursor already
    // stands past both halves; if it was not, the next changed cell gets a
    // cursor sequence of its own instead of landing wherever the cursor is.
    if (cp == WIDE_CONTINUATION) continue;

    position.moveTo(i);
    const std::uint32_t row = position.row();
    const std::uint32_t column = position.column(i);
    if (column != t.lastColumn + 1 || row != t.lastRow) {
      out = putCursor(out, state.rowPrefix, row, column, rowOffset);
    }
    out = putStyle(out, style, t);
    t.lastRow = row;
    if (cp - 0x20 < 0x5F) {  // printable ASCII: itself, one column
      *out++ = static_cast<char>(cp);
      t.lastColumn = column;
      i = takePlainRun<Run>(out, limit + kMaxCellBytes, i, position.rowEnd(), style, in, stored, t);
    } else {
      const Glyph glyph = glyphOf(cp, position.rowEnd() - i);
      out = putUtf8(out, glyph.ch);
      t.written |= glyph.ch;
      t.lastColumn = column + glyph.columns - 1;
      if (glyph.columns > 2) out = putCoveredColumns(out, glyph.columns, t);
    }
  }
  state.position = position;
  state.trackers = t;
  next = i;
  return out;
}

using EncodeCells = char* (*)(char*, const char*, std::uint64_t&, std::uint64_t, const std::uint32_t*,
                              std::uint32_t*, std::uint16_t, PassState&);

char* encodeCells(char* out, const char* limit, std::uint64_t& i, std::uint64_t total,
                  const std::uint32_t* in, std::uint32_t* stored, std::uint16_t rowOffset,
                  PassState& state) {
  return encodeCellsWith<plain_run::Portable>(out, limit, i, total, in, stored, rowOffset, state);
}

#if defined(__x86_64__)
// The same loop built for AVX2, around the run path that takes eight cells
// per step; chosen once per process by what the processor has.
__attribute__((target("avx2"))) char* encodeCellsAvx2(char* out, const char* limit, std::uint64_t& i,
                                                       std::uint64_t total, const std::uint32_t* in,
                                                       std::uint32_t* stored, std::uint16_t rowOffset,
                                                       PassState& state) {
  return encodeCellsWith<plain_run::Avx2>(out, limit, i, total, in, stored, rowOffset, state);
}

EncodeCells chooseEncodeCells() { return __builtin_cpu_supports("avx2") ? encodeCellsAvx2 : encodeCells; }
#else
EncodeCells chooseEncodeCells() { return encodeCells; }
#endif

// The pass over the cells, appending to an update that holds the leading
// reset. Encodes straight into the string's storage, doubling it whenever
// the room left might not hold one more cell. Returns which characters went
// out.
UpdateCharacters encodeChanges(Renderer& renderer, const std::uint32_t* in, std::uint64_t total,
                               std::string& update) {
  static const EncodeCells encode = chooseEncodeCells();
  std::uint32_t* stored = renderer.previousFrame().words().data();
  PassState state{Position(renderer.width()), {}, {}};
  // One search from the first cell finds the first change, or settles an
  // unchanged frame: the frame is read once either way.
  for (std::uint64_t i = skipUnchanged(in, stored, 0, total); i < total;) {
    const std::size_t used = update.size();
    const std::size_t room = std::max(update.capacity(), 2 * used + kMaxCellBytes);
    if (!allocation::roomToGrow(update.capacity(), room)) {
      renderer.noteOutOfMemory();
      break;
    }
    update.resize_and_overwrite(room, [&](char* data, std::size_t size) {
      char* end = encode(data + used, data + size - kMaxCellBytes, i, total, in, stored,
                         renderer.rowOffset(), state);
      return static_cast<std::size_t>(end - data);
    });
  }
  return state.trackers.written < 0x80 ? UpdateCharacters::ascii : UpdateCharacters::beyondAscii;
}

using ChangeEncoder = UpdateCharacters (*)(Renderer&, const std::uint32_t*, std::uint64_t, std::string&);

// The basic layout at a depth that shows all its 256 colours takes the fast
// path; everything else the rich encoder.
ChangeEncoder encoderFor(const RendererOptions& options) {
  const bool allColours = options.colors == ColorDepth::truecolor || options.colors == ColorDepth::palette256;
  if (options.layout == Layout::basic && allColours) return encodeChanges;
  return encodeRichChanges;
}

// Asked before the pass, which stores the cells it draws.
bool drawsLastCell(const Renderer& renderer, const std::uint32_t* cells) {
  return last_cell::mayBeWritten(cells, renderer.previousFrame().words().data(), renderer.width(),
                                 renderer.height(), renderer.wordsPerCell());
}

constexpr std::string_view kSynchronizedStart = "\x1b[?2026h"sv;
constexpr std::string_view kSynchronizedEnd = "\x1b[?2026l"sv;

// The compact update, in the synchronized wrapper when it draws anything.
std::expected<Update, EncodeError> encodeCompactSynchronized(Renderer& renderer,
                                                             std::span<const std::uint32_t> cells) {
  auto update = encodeCompactUpdate(renderer, cells);
  if (!update || !renderer.options().synchronized || update->bytes.empty()) return update;
  std::string& bytes = renderer.updateBuffer();
  const std::size_t wrapped = bytes.size() + kSynchronizedStart.size() + kSynchronizedEnd.size();
  const bool made = allocation::catchingOutOfMemory(
      [&] {
        if (!allocation::roomToGrow(bytes.capacity(), wrapped)) return false;
        bytes.insert(0, kSynchronizedStart);
        bytes.append(kSynchronizedEnd);
        return true;
      },
      [] { return false; });
  if (!made) {
    renderer.forgetScreen();
    return std::unexpected(UpdateAllocationError{renderer.width(), renderer.height()});
  }
  return Update{bytes, update->characters};
}

}  // namespace

std::expected<Update, EncodeError> encodeUpdate(Renderer& renderer,
                                                std::span<const std::uint32_t> cells) {
  const std::uint64_t total = cellCount(renderer.width(), renderer.height());
  const std::uint32_t words = renderer.wordsPerCell();
  if (cells.size() / words < total) {
    return std::unexpected(CellArrayTooShort{total * words, cells.size()});
  }
  if (renderer.options().compact) return encodeCompactSynchronized(renderer, cells);
  std::string& update = renderer.updateBuffer();
  UpdateCharacters characters = UpdateCharacters::ascii;
  const bool made = allocation::catchingOutOfMemory(
      [&] {
        renderer.startUpdate();
        constexpr std::size_t kFirstRoom = 8192;
        if (!allocation::roomToGrow(update.capacity(), kFirstRoom)) return false;
        update.reserve(kFirstRoom);
        update.append(kReset);
        const bool lastCell = renderer.options().windowsConsole && drawsLastCell(renderer, cells.data());
        if (lastCell) update.append(last_cell::kAutowrapOff);
        if (total != 0) characters = encoderFor(renderer.options())(renderer, cells.data(), total, update);
        if (renderer.takeOutOfMemory()) return false;
        if (lastCell) {
          const std::size_t ended = update.size() + last_cell::kAutowrapOn.size();
          if (ended > update.capacity() && !allocation::roomFor(ended)) return false;
          update.append(last_cell::kAutowrapOn);
        }
        // A terminal that has the mode paints nothing until the end; an update
        // that draws nothing stays the reset alone.
        if (renderer.options().synchronized && update.size() > kReset.size()) {
          const std::size_t wrapped = update.size() + kSynchronizedStart.size() + kSynchronizedEnd.size();
          if (!allocation::roomToGrow(update.capacity(), wrapped)) return false;
          update.insert(0, kSynchronizedStart);
          update.append(kSynchronizedEnd);
        }
        return true;
      },
      [] { return false; });
  if (!made) {
    // Cells stored so far were never written anywhere.
    renderer.forgetScreen();
    return std::unexpected(UpdateAllocationError{renderer.width(), renderer.height()});
  }
  return Update{update, characters};
}

std::expected<std::string_view, EncodeError> encodeFrame(Renderer& renderer,
                                                        std::span<const std::uint32_t> cells) {
  auto update = encodeUpdate(renderer, cells);
  if (!update) return std::unexpected(update.error());
  return update->bytes;
}

std::expected<Delivery, EncodeError> render(Renderer& renderer,
                                            std::span<const std::uint32_t> cells,
                                            OutputStream& out) {
  auto update = encodeFrame(renderer, cells);
  if (!update) return std::unexpected(update.error());
  // Nothing to draw, nothing written. Only compact updates move the cursor
  // with CR and LF.
  if (update->empty()) return Delivery::whole;
  const Newlines newlines = renderer.options().compact ? Newlines::possible : Newlines::none;
  if (writeStdout(out, *update, newlines)) return Delivery::whole;
  renderer.forgetScreen();
  return Delivery::lost;
}

}  // namespace celldelta
