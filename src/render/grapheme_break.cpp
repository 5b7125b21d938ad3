#include "render/grapheme_break.hpp"

#include <array>
#include <cstdint>

namespace celldelta {
namespace {

#include "render/grapheme_break_table.inc"

// Grapheme_Cluster_Break values as the table numbers them.
enum Break : std::uint8_t {
  kOther, kCR, kLF, kControl, kExtend, kZWJ, kRegionalIndicator, kPrepend,
  kSpacingMark, kL, kV, kT, kLV, kLVT,
};
// Indic_Conjunct_Break values.
enum Conjunct : std::uint8_t { kNone, kConsonant, kConjunctExtend, kLinker };

struct Properties {
  Break gcb;
  Conjunct conjunct;
  bool pictographic;
};

Properties propertiesOf(char32_t cp) noexcept {
  std::uint8_t byte = kBreakTail;
  if (cp < kBreakTableLimit) {
    const std::size_t block = kBreakBlockIndex[cp >> kBreakBlockShift];
    byte = kBreakBlocks[(block << kBreakBlockShift) | (cp & ((1u << kBreakBlockShift) - 1))];
  }
  return {static_cast<Break>(byte & 0x0F), static_cast<Conjunct>((byte >> 4) & 3), (byte & 0x40) != 0};
}

bool isHardBreak(Break b) noexcept { return b == kCR || b == kLF || b == kControl; }

// What the rules that look further back than one code point need to know of
// the text so far.
struct Context {
  // Extended_Pictographic Extend* seen, and whether a ZWJ followed (GB11).
  bool pictographicRun = false;
  bool pictographicZwj = false;
  // Regional indicators in a row just before (GB12, GB13).
  std::size_t regionalIndicators = 0;
  // A conjunct consonant followed by conjunct Extend or Linker characters
  // only, and whether a Linker is among them (GB9c).
  bool consonantRun = false;
  bool linkerSeen = false;

  void advance(const Properties& p) noexcept {
    const bool continuesRun = pictographicRun && !pictographicZwj && (p.gcb == kExtend || p.gcb == kZWJ);
    if (p.pictographic) {
      pictographicRun = true;
      pictographicZwj = false;
    } else if (!continuesRun) {
      pictographicRun = pictographicZwj = false;
    } else if (p.gcb == kZWJ) {
      pictographicZwj = true;
    }
    regionalIndicators = p.gcb == kRegionalIndicator ? regionalIndicators + 1 : 0;
    if (p.conjunct == kConsonant) {
      consonantRun = true;
      linkerSeen = false;
    } else if (consonantRun && (p.conjunct == kConjunctExtend || p.conjunct == kLinker)) {
      linkerSeen = linkerSeen || p.conjunct == kLinker;
    } else {
      consonantRun = linkerSeen = false;
    }
  }
};

// Whether there is a boundary between the code point before (with the
// context of everything up to it) and the next one.
bool breaksBetween(const Properties& before, const Properties& next, const Context& context) noexcept {
  if (before.gcb == kCR && next.gcb == kLF) return false;                  // GB3
  if (isHardBreak(before.gcb) || isHardBreak(next.gcb)) return true;        // GB4, GB5
  if (before.gcb == kL && (next.gcb == kL || next.gcb == kV || next.gcb == kLV || next.gcb == kLVT)) {
    return false;                                                           // GB6
  }
  if ((before.gcb == kLV || before.gcb == kV) && (next.gcb == kV || next.gcb == kT)) return false;  // GB7
  if ((before.gcb == kLVT || before.gcb == kT) && next.gcb == kT) return false;                     // GB8
  if (next.gcb == kExtend || next.gcb == kZWJ || next.gcb == kSpacingMark) return false;  // GB9, GB9a
  if (before.gcb == kPrepend) return false;                                 // GB9b
  if (next.conjunct == kConsonant && context.consonantRun && context.linkerSeen) return false;  // GB9c
  if (next.pictographic && context.pictographicZwj) return false;           // GB11
  if (before.gcb == kRegionalIndicator && next.gcb == kRegionalIndicator &&
      context.regionalIndicators % 2 == 1) {
    return false;                                                           // GB12, GB13
  }
  return true;                                                              // GB999
}

}  // namespace

std::size_t firstGraphemeLength(std::span<const char32_t> codePoints) noexcept {
  if (codePoints.empty()) return 0;
  Context context;
  Properties before = propertiesOf(codePoints[0]);
  context.advance(before);
  for (std::size_t k = 1; k < codePoints.size(); ++k) {
    const Properties next = propertiesOf(codePoints[k]);
    if (breaksBetween(before, next, context)) return k;
    context.advance(next);
    before = next;
  }
  return codePoints.size();
}

}  // namespace celldelta
