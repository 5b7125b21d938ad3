#pragma once
// The checks that hyperlink URIs and grapheme clusters pass before a renderer
// takes them in. Whatever passes can go on the wire as it is without ever
// making a control sequence: a URI is printable ASCII, a cluster holds no
// control character.
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

namespace celldelta {

inline constexpr std::size_t kMaxUriBytes = 2048;
inline constexpr std::size_t kMaxClusterBytes = 128;

struct TextRefusal {
  enum class Reason : std::uint8_t {
    empty,              // no bytes at all
    tooLong,            // detail: the length in bytes
    notPrintableAscii,  // detail: the byte offset of the first other byte (URIs)
    notUtf8,            // detail: the byte offset where decoding failed (clusters)
    control,            // detail: the control character (clusters)
    singleCodePoint,    // a cluster of one code point is a plain cell
    severalGraphemes,   // detail: the byte offset where the second grapheme starts
    tableFull,          // every number is given out
  };
  Reason reason;
  std::uint32_t detail = 0;
};

// Non-empty, at most kMaxUriBytes, only bytes 0x21-0x7E.
std::expected<void, TextRefusal> checkUri(std::string_view uri) noexcept;

// Valid UTF-8 of at least two code points, at most kMaxClusterBytes, none of
// them a control character (C0, DEL, C1), that make exactly one extended
// grapheme cluster: a cell draws one, and more would take columns the cell
// does not have. Gives back the code points.
std::expected<std::vector<char32_t>, TextRefusal> checkCluster(std::string_view utf8);

// The columns a terminal gives a cluster: 2 for an emoji ZWJ sequence, a
// flag (two regional indicators), a keycap and an emoji presentation
// sequence (one holding U+FE0F); otherwise as many as its first code point
// alone, so a base with marks counts as its base. 0 when that first code
// point takes no column.
unsigned clusterColumns(const std::vector<char32_t>& codePoints) noexcept;

// How many columns terminals that count a cluster otherwise may give it: the
// fewest, as its first code point alone (a terminal that ignores U+FE0F or
// the keycap draws ❤️ and 1️⃣ in one), and the most, the sum over its code
// points (one that knows no clusters draws Thai กำ and Devanagari कि in two).
// Each includes the count of clusterColumns; 0 and 0 when that is 0.
struct ClusterSpan {
  unsigned fewest;
  unsigned most;
};
ClusterSpan clusterSpan(const std::vector<char32_t>& codePoints) noexcept;

}  // namespace celldelta
