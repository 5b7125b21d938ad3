/*
 * Finds a vertical move of rows that makes turning the stored frame into the next one cheaper,
 * replays that move on the stored words and writes its escape sequence. The search hashes rows,
 * lets equal hashes vote for distances, verifies the leading distances word for word and prices
 * them by estimated bytes. Its hashes, table and votes live in the caller's Scratch, where the
 * stored hashes can serve again on a later call. The functions that price, apply and write a plan
 * read its sign and bounds alike, so a change to one must be matched in the others.
 */
#include "render/scroll_plan.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "render/allocation.hpp"

namespace celldelta::scroll {
namespace {

// Zero counts as one digit, as it prints.
std::size_t digits(std::uint32_t n) {
  std::size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

// Cells sampled per row for its fingerprint.
constexpr std::uint32_t kSamples = 8;
// With more samples than multipliers the missing entries would be zero, and their columns would
// drop out of the sum unnoticed.
static_assert(kSamples == 8, "one multiplier per sample");

// Each sampled cell goes in with a multiplier of its own, so that the
// multiplications do not wait on each other.
std::uint64_t fingerprint(const Frame& f, std::uint32_t y, const std::uint32_t* columns, std::uint32_t count) {
  constexpr std::uint64_t kOdd[kSamples] = {
      0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull,
      0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0x94D049BB133111EBull, 0xBF58476D1CE4E5B9ull};
  const std::uint32_t* row = f.row(y).data();
  std::uint64_t h = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t* cell = row + std::size_t{columns[k]} * f.wordsPerCell;
    std::uint64_t v = cell[0] | std::uint64_t{cell[1]} << 32;
    for (std::uint32_t w = 2; w < f.wordsPerCell; w += 2) {
      v ^= (cell[w] | std::uint64_t{cell[w + 1]} << 32) * 0x9FB21C651E98DF25ull;
    }
    // The multipliers differ by column, so two cells that trade places change the sum.
    h += (v ^ (v >> 29)) * kOdd[k];
  }
  // Folds the high bits into the low ones, which plan uses as the table slot.
  return h ^ (h >> 31);
}

// The length comes from the first row alone, so both frames must have the same width and words per
// cell.
bool sameRow(const Frame& a, std::uint32_t ya, const Frame& b, std::uint32_t yb) {
  const auto ra = a.row(ya);
  return std::memcmp(ra.data(), b.row(yb).data(), ra.size_bytes()) == 0;
}

// A rough count of the bytes that drawing row `want` over row `have` takes:
// a byte per changed cell, a cursor move per run of them and an SGR
// sequence per change of style along the way. Only compared with itself.
std::size_t drawCost(std::span<const std::uint32_t> want, std::span<const std::uint32_t> have,
                     std::uint32_t wordsPerCell) {
  // Three adjacent changed cells of one style cost 3 + 5 + 8 = 16.
  constexpr std::size_t kMove = 5;
  constexpr std::size_t kStyle = 8;
  std::size_t cost = 0;
  bool inRun = false;
  std::uint32_t lastStyle = 0xFFFFFFFF;
  for (std::size_t i = 0; i < want.size(); i += wordsPerCell) {
    const bool changed = std::memcmp(&want[i], &have[i], wordsPerCell * sizeof(std::uint32_t)) != 0;
    if (!changed) {
      inRun = false;
      continue;
    }
    ++cost;
    if (!inRun) cost += kMove;
    inRun = true;
    // Word 0 stays out of the style. The last style carries over unchanged cells, so a new run in
    // the same style pays for the move but not for the style again.
    std::uint32_t style = 0;
    for (std::uint32_t w = 1; w < wordsPerCell; ++w) style = style * 31 + want[i + w];
    if (style != lastStyle) cost += kStyle;
    lastStyle = style;
  }
  return cost;
}

struct Scored {
  Plan plan;
  std::size_t saved;
};

// Region rows drawn in place against the same rows drawn after the scroll.
std::size_t bytesSaved(const Plan& p, const Frame& next, const Frame& stored,
                       std::span<const std::uint32_t> blankRow, std::uint16_t rowOffset, Method method) {
  std::size_t inPlace = 0;
  std::size_t after = scrollBytes(p, rowOffset, method);
  for (std::uint32_t y = p.top; y <= p.bottom; ++y) {
    inPlace += drawCost(next.row(y), stored.row(y), next.wordsPerCell);
    // Signed, because a row near the top of a downward move has its source above row 0.
    const std::int64_t source = std::int64_t{y} + p.distance;
    const bool moved = source >= p.top && source <= p.bottom;
    after += drawCost(next.row(y), moved ? stored.row(static_cast<std::uint32_t>(source)) : blankRow,
                      next.wordsPerCell);
  }
  // The difference is unsigned and would wrap to a huge saving if the scroll cost more.
  return inPlace > after ? inPlace - after : 0;
}

}  // namespace

// Rows 0 to 23 moved by 1 with no offset take 4 + 7 + 3 + 3 + 6 = 23 bytes by region, and 4 + 9 +
// 6 + 6 = 25 by lines. The sign does not matter, since both directions name the same rows.
std::size_t scrollBytes(const Plan& p, std::uint16_t rowOffset, Method method) {
  const std::uint32_t n = static_cast<std::uint32_t>(p.distance < 0 ? -p.distance : p.distance);
  const std::size_t step = n == 1 ? 3 : 3 + digits(n);
  constexpr std::size_t kReset = 4, kRegionReset = 3, kCursorAfter = 6;
  if (method == Method::lines) {
    const std::size_t moves = 3 + digits(p.top + rowOffset + 1) + 3 + digits(p.bottom - n + 1 + rowOffset + 1);
    return kReset + moves + 2 * step + kCursorAfter;
  }
  const std::size_t region = 4 + digits(p.top + rowOffset + 1) + digits(p.bottom + rowOffset + 1);
  return kReset + region + step + kRegionReset + kCursorAfter;
}

std::optional<Plan> plan(const Frame& next, const Frame& stored, std::span<const std::uint32_t> blank,
                         std::uint16_t rowOffset, Scratch& s, Method method) {
  const std::uint32_t h = next.height;
  // Cleared before any return, so that an early exit cannot pass off old prints as those of this
  // frame.
  s.newPrintsMade = false;
  if (h < 2 || next.width == 0) return std::nullopt;

  std::uint32_t columns[kSamples];
  const std::uint32_t samples = std::min(next.width, kSamples);
  for (std::uint32_t k = 0; k < samples; ++k) {
    // Spreads the samples from the first column to the last: width 80 gives 0, 11, 22, 33, 45, 56,
    // 67 and 79. A single sample would divide by zero.
    columns[k] = samples == 1 ? 0 : static_cast<std::uint32_t>(std::uint64_t{k} * (next.width - 1) / (samples - 1));
  }
  // Without room for the prints there is no scroll, only an update made
  // the other way.
  const std::size_t printSize = sizeof(s.newPrints[0]);
  if (!allocation::roomToGrow(s.newPrints.capacity(), h, printSize) ||
      !allocation::roomToGrow(s.storedPrints.capacity(), h, printSize)) {
    return std::nullopt;
  }
  s.newPrints.resize(h);
  for (std::uint32_t y = 0; y < h; ++y) s.newPrints[y] = fingerprint(next, y, columns, samples);
  // The stored frame is the frame of the update before, whose prints were
  // kept, unless something else changed it since.
  if (!s.storedPrintsValid || s.storedPrints.size() != h) {
    s.storedPrints.resize(h);
    for (std::uint32_t y = 0; y < h; ++y) s.storedPrints[y] = fingerprint(stored, y, columns, samples);
  }
  s.newPrintsMade = true;

  // Stored rows by fingerprint, then a vote per distance from each new row
  // that changed in place to the stored rows that look like it.
  const std::size_t slots = std::bit_ceil(std::size_t{2} * h);
  const std::size_t mask = slots - 1;
  s.table.assign(slots, 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::size_t at = s.storedPrints[y] & mask;
    while (s.table[at] != 0) at = (at + 1) & mask;
    // Stored as row plus one, because 0 marks an empty slot. Identical rows each take their own
    // slot.
    s.table[at] = y + 1;
  }
  s.votes.assign(std::size_t{2} * h, 0);
  bool anyVote = false;
  constexpr unsigned kMatchesPerRow = 8;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint64_t print = s.newPrints[y];
    // Besides saving work, this keeps distance 0 without votes: a stored row with this print can
    // never be row y itself.
    if (print == s.storedPrints[y]) continue;
    unsigned matches = 0;
    // The limit keeps a frame full of identical rows from costing a vote for every pair.
    for (std::size_t at = print & mask; s.table[at] != 0 && matches < kMatchesPerRow; at = (at + 1) & mask) {
      const std::uint32_t source = s.table[at] - 1;
      if (s.storedPrints[source] != print) continue;
      // The index is the distance plus h, from 1 to 2h - 1. With 24 rows, new row 5 matching
      // stored row 8 votes at 27, which is 3 rows up.
      ++s.votes[std::size_t{source} + h - y];
      ++matches;
      anyVote = true;
    }
  }
  if (!anyVote) return std::nullopt;

  // The distances with the most votes, each by its longest run of rows that
  // match word for word.
  constexpr unsigned kDistancesTried = 3;
  std::vector<std::uint32_t> blankRow(std::size_t{next.width} * next.wordsPerCell);
  for (std::size_t i = 0; i < blankRow.size(); ++i) blankRow[i] = blank[i % next.wordsPerCell];
  const Frame blankFrame{blankRow.data(), next.width, 1, next.wordsPerCell};
  std::optional<Scored> best;
  for (unsigned tried = 0; tried < kDistancesTried; ++tried) {
    // The winner is zeroed so that the next try finds the runner-up; ties go to the lowest index.
    const auto top = std::max_element(s.votes.begin(), s.votes.end());
    if (*top == 0) break;
    *top = 0;
    const std::int32_t n = static_cast<std::int32_t>(top - s.votes.begin()) - static_cast<std::int32_t>(h);
    // These bounds keep y + n inside the frame: for 24 rows, n = 3 tries rows 0 to 20 and n = -3
    // rows 3 to 23.
    const std::uint32_t first = n < 0 ? static_cast<std::uint32_t>(-n) : 0;
    const std::uint32_t end = n > 0 ? h - static_cast<std::uint32_t>(n) : h;
    std::uint32_t runStart = 0, runLength = 0, bestStart = 0, bestLength = 0;
    for (std::uint32_t y = first; y < end; ++y) {
      const std::uint32_t source = static_cast<std::uint32_t>(static_cast<std::int32_t>(y) + n);
      const bool match = s.newPrints[y] == s.storedPrints[source] && sameRow(next, y, stored, source);
      if (!match) {
        runLength = 0;
        continue;
      }
      if (runLength++ == 0) runStart = y;
      if (runLength > bestLength) {
        bestLength = runLength;
        bestStart = runStart;
      }
    }
    if (bestLength == 0) continue;
    const std::uint32_t last = bestStart + bestLength - 1;
    // The run holds destination rows, and the region must take in their sources too. A run of 0 to
    // 20 with n = 3 becomes region 0 to 23.
    const Plan p = n > 0 ? Plan{bestStart, last + static_cast<std::uint32_t>(n), n}
                         : Plan{bestStart - static_cast<std::uint32_t>(-n), last, n};
    const std::size_t saved = bytesSaved(p, next, stored, blankFrame.row(0), rowOffset, method);
    // On equal savings the distance with more votes, tried earlier, stays.
    if (saved > 0 && (!best || saved > best->saved)) best = Scored{p, saved};
  }
  if (!best) return std::nullopt;
  return best->plan;
}

void apply(const Plan& p, std::uint32_t* stored, std::uint32_t width, std::uint32_t wordsPerCell,
           std::span<const std::uint32_t> blank) {
  const std::size_t rowWords = std::size_t{width} * wordsPerCell;
  const std::uint32_t n = static_cast<std::uint32_t>(p.distance < 0 ? -p.distance : p.distance);
  // The distance must not exceed the region's height, or this wraps. Plans made above keep at
  // least one row.
  const std::uint32_t kept = p.bottom - p.top + 1 - n;
  std::uint32_t* top = stored + p.top * rowWords;
  std::uint32_t* uncovered;
  if (p.distance > 0) {
    // Source and destination can overlap, which memcpy does not allow. Region 0 to 23 with
    // distance 3 moves rows 3 to 23 onto 0 to 20 and blanks 21 to 23.
    std::memmove(top, top + n * rowWords, kept * rowWords * sizeof(std::uint32_t));
    uncovered = top + kept * rowWords;
  } else {
    std::memmove(top + n * rowWords, top, kept * rowWords * sizeof(std::uint32_t));
    uncovered = top;
  }
  for (std::size_t i = 0; i < n * rowWords; ++i) uncovered[i] = blank[i % wordsPerCell];
}

char* put(char* out, const Plan& p, std::uint16_t rowOffset, Method method) {
  // Ten characters hold any 32-bit value, so the conversion cannot fail.
  const auto number = [&](std::uint32_t value) { out = std::to_chars(out, out + 10, value).ptr; };
  const std::uint32_t n = static_cast<std::uint32_t>(p.distance < 0 ? -p.distance : p.distance);
  if (method == Method::lines) {
    // Rows leave the region at its top going up, at its bottom going down.
    const std::uint32_t leave = p.distance > 0 ? p.top : p.bottom - n + 1;
    const std::uint32_t enter = p.distance > 0 ? p.bottom - n + 1 : p.top;
    const auto step = [&](std::uint32_t row, char final) {
      *out++ = '\x1b';
      *out++ = '[';
      number(row + rowOffset + 1);
      *out++ = 'H';
      *out++ = '\x1b';
      *out++ = '[';
      if (n != 1) number(n);
      *out++ = final;
    };
    // Deleting comes first: inserting first would push lines off the bottom of the screen for
    // good. Region 0 to 23 up by 3 gives "\e[1H\e[3M", then "\e[22H\e[3L".
    step(leave, 'M');
    step(enter, 'L');
    return out;
  }
  *out++ = '\x1b';
  *out++ = '[';
  number(p.top + rowOffset + 1);
  *out++ = ';';
  number(p.bottom + rowOffset + 1);
  *out++ = 'r';
  *out++ = '\x1b';
  *out++ = '[';
  // A missing count means 1 to the terminal, and scrollBytes counts on its absence.
  if (n != 1) number(n);
  *out++ = p.distance > 0 ? 'S' : 'T';
  // Left set, the region would confine later scrolling. Setting or resetting it also moves the
  // cursor, so the caller must position it again.
  std::memcpy(out, "\x1b[r", 3);
  return out + 3;
}

}  // namespace celldelta::scroll
