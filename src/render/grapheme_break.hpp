#pragma once
// Where extended grapheme clusters end, by the rules of Unicode's text
// segmentation (UAX #29, with the conjunct rule for Indic scripts), the same
// boundaries as the JavaScript text layer's segmenter.
#include <cstddef>
#include <span>

namespace celldelta {

// The number of code points in the first extended grapheme cluster of the
// text (all of them when it is one cluster; 0 for no text).
std::size_t firstGraphemeLength(std::span<const char32_t> codePoints) noexcept;

}  // namespace celldelta
