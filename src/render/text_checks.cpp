/*
 * Refuses text at the first fault found, with the length limits tested before any byte is read.
 * Cluster bytes are decoded one code point at a time into a vector, and the two column functions
 * work from that vector rather than from the bytes. They validate nothing themselves, beyond
 * giving an empty vector 0 columns. No state is kept between calls.
 */
#include "render/text_checks.hpp"

#include "render/char_width.hpp"
#include "render/grapheme_break.hpp"

namespace celldelta {
namespace {

using Reason = TextRefusal::Reason;

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;
constexpr char32_t kKeycap = 0x20E3;

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Where emoji bases live: the symbol blocks from U+203C up to U+2BFF, the
// copyright and registered signs, and the supplementary planes' pictographs.
// A joiner elsewhere (as in Indic scripts) shapes letters and keeps the
// base's width.
bool mayStartEmoji(char32_t cp) {
  return cp == 0xA9 || cp == 0xAE || (cp >= 0x203C && cp <= 0x2BFF) || cp >= 0x1F000;
}

// One code point from s at i, advancing i; 0xFFFFFFFF (no value) when
// the bytes there are not well-formed UTF-8 (overlong forms, surrogates and
// values past U+10FFFF included).
char32_t decodeAt(std::string_view s, std::size_t& i) {
  // On failure i stays where it was, so the caller must stop or it would loop forever. i must be
  // below s.size() on entry, since the lead byte is read unchecked.
  constexpr char32_t kBad = 0xFFFFFFFF;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned lead = byte(i);
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // least is the smallest value that needs this length: C0 80 decodes to 0, which is below 0x80,
    // so it is refused as overlong.
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return kBad;
  }
  // Must come before the loop, which reads the continuation bytes without a bounds check of its
  // own.
  if (i + length > s.size()) return kBad;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return kBad;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBad;
  i += length;
  return cp;
}

}  // namespace

std::expected<void, TextRefusal> checkUri(std::string_view uri) noexcept {
  if (uri.empty()) return std::unexpected(TextRefusal{Reason::empty});
  if (uri.size() > kMaxUriBytes) {
    return std::unexpected(TextRefusal{Reason::tooLong, static_cast<std::uint32_t>(uri.size())});
  }
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up fail the upper bound instead of turning negative where
    // char is signed.
    const auto byte = static_cast<unsigned char>(uri[i]);
    if (byte < 0x21 || byte > 0x7E) {
      return std::unexpected(TextRefusal{Reason::notPrintableAscii, static_cast<std::uint32_t>(i)});
    }
  }
  return {};
}

std::expected<std::vector<char32_t>, TextRefusal> checkCluster(std::string_view utf8) {
  if (utf8.empty()) return std::unexpected(TextRefusal{Reason::empty});
  if (utf8.size() > kMaxClusterBytes) {
    return std::unexpected(TextRefusal{Reason::tooLong, static_cast<std::uint32_t>(utf8.size())});
  }
  std::vector<char32_t> codePoints;
  // Runs parallel to codePoints, to turn a code point index back into a byte offset for the
  // refusal.
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const char32_t cp = decodeAt(utf8, i);
    if (cp == 0xFFFFFFFF) return std::unexpected(TextRefusal{Reason::notUtf8, static_cast<std::uint32_t>(at)});
    // Tested on the decoded value: a C1 control such as U+0085 arrives as C2 85, which no
    // single-byte test would recognise.
    if (isControl(cp)) return std::unexpected(TextRefusal{Reason::control, static_cast<std::uint32_t>(cp)});
    codePoints.push_back(cp);
    offsets.push_back(static_cast<std::uint32_t>(at));
  }
  if (codePoints.size() < 2) return std::unexpected(TextRefusal{Reason::singleCodePoint});
  // A length equal to the whole vector means one grapheme; only a smaller one is a valid index
  // into offsets.
  if (const std::size_t first = firstGraphemeLength(codePoints); first < codePoints.size()) {
    return std::unexpected(TextRefusal{Reason::severalGraphemes, offsets[first]});
  }
  return codePoints;
}

unsigned clusterColumns(const std::vector<char32_t>& codePoints) noexcept {
  if (codePoints.empty()) return 0;
  const char32_t first = codePoints.front();
  const unsigned base = first < 0xA0 ? 1 : columnCount(first);
  if (base == 0) return 0;
  if (codePoints.size() >= 2 && isRegionalIndicator(first) && isRegionalIndicator(codePoints[1])) return 2;
  for (std::size_t k = 1; k < codePoints.size(); ++k) {
    const char32_t cp = codePoints[k];
    // For '1', U+FE0F, U+20E3 the base is 1, but the second code point already makes the result 2.
    if (cp == kEmojiPresentation || cp == kKeycap) return 2;
    if (cp == kZeroWidthJoiner && mayStartEmoji(first)) return 2;
  }
  return base;
}

ClusterSpan clusterSpan(const std::vector<char32_t>& codePoints) noexcept {
  const unsigned counted = clusterColumns(codePoints);
  if (counted == 0) return {0, 0};
  const auto columnsOf = [](char32_t cp) { return cp < 0xA0 ? 1u : columnCount(cp); };
  unsigned sum = 0;
  for (const char32_t cp : codePoints) sum += columnsOf(cp);
  const unsigned first = columnsOf(codePoints.front());
  // Clamped so that fewest <= counted <= most: the keycap '1' has first 1 and counted 2, giving
  // fewest 1 and most at least 2.
  return {first < counted ? first : counted, sum > counted ? sum : counted};
}

}  // namespace celldelta
