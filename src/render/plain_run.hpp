#pragma once
// Plain runs: the changed cells right of a printable ASCII character just
// written that share its style word and hold a one-byte character. Each needs
// nothing but its byte (no cursor sequence, no SGR, one column), and plain
// text is most of what a terminal interface draws, so these runs take a path
// of their own: eight cells per step with AVX2, one at a time elsewhere.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace celldelta::plain_run {

// One-byte cells: printable ASCII is itself, every other value is a space.
inline char asciiDrawn(std::uint32_t cp) { return cp - 0x20 < 0x5F ? static_cast<char>(cp) : ' '; }

// Whether cell j joins a run of this style word.
inline bool joins(const std::uint32_t* in, const std::uint32_t* stored, std::uint64_t j,
                  std::uint32_t style) {
  const std::uint32_t cp = in[2 * j];
  const std::uint32_t st = in[2 * j + 1];
  return st == style && cp < 0x80 && (cp != stored[2 * j] || st != stored[2 * j + 1]);
}

// Both take the run from cell j, which joins it, up to (not including) stop
// at most, storing each cell and writing its byte at out; they may write up
// to 8 bytes past what they keep. They return the index after the run.
struct Portable {
  static std::uint64_t take(char*& out, std::uint64_t j, std::uint64_t stop, std::uint32_t style,
                            const std::uint32_t* in, std::uint32_t* stored) {
    char* o = out;
    do {
      stored[2 * j] = in[2 * j];
      stored[2 * j + 1] = in[2 * j + 1];
      *o++ = asciiDrawn(in[2 * j]);
      ++j;
    } while (j < stop && joins(in, stored, j, style));
    out = o;
    return j;
  }
};

#if defined(__x86_64__)

// Eight cells (two vectors of four cells each) per step: one test says
// whether all eight join the run; if they do, their eight bytes go out in one
// store and they are stored in two. The first step that meets the run's end
// keeps the cells before it and stops.
struct Avx2 {
  __attribute__((target("avx2"))) static std::uint64_t take(char*& out, std::uint64_t j,
                                                            std::uint64_t stop, std::uint32_t style,
                                                            const std::uint32_t* in,
                                                            std::uint32_t* stored) {
    const __m256i styles = _mm256_set1_epi32(static_cast<int>(style));
    const __m256i signBit = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i printableBelow = _mm256_set1_epi32(static_cast<int>(0x80000000u + 0x5F));
    const __m256i evenThenOdd = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3);
    char* o = out;
    while (j + 8 <= stop) {
      const auto* cell = reinterpret_cast<const __m256i*>(in + 2 * j);
      auto* kept = reinterpret_cast<__m256i*>(stored + 2 * j);
      const __m256i a = _mm256_loadu_si256(cell);
      const __m256i b = _mm256_loadu_si256(cell + 1);
      // Code point words of the eight cells, then their style words.
      const __m256i pa = _mm256_permutevar8x32_epi32(a, evenThenOdd);
      const __m256i pb = _mm256_permutevar8x32_epi32(b, evenThenOdd);
      const __m256i cps = _mm256_permute2x128_si256(pa, pb, 0x20);
      const __m256i sts = _mm256_permute2x128_si256(pa, pb, 0x31);
      // One byte each: below 0x80, drawn as itself when printable (cp - 0x20
      // below 0x5F, unsigned, as a signed compare) and as a space otherwise.
      const __m256i oneByte = _mm256_cmpeq_epi32(_mm256_and_si256(cps, _mm256_set1_epi32(~0x7F)), _mm256_setzero_si256());
      const __m256i printable =
          _mm256_cmpgt_epi32(printableBelow, _mm256_sub_epi32(_mm256_xor_si256(cps, signBit), _mm256_set1_epi32(0x20)));
      const __m256i drawn = _mm256_blendv_epi8(_mm256_set1_epi32(' '), cps, printable);
      const __m256i sameStyle = _mm256_cmpeq_epi32(sts, styles);
      const auto joining = static_cast<unsigned>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(oneByte, sameStyle))));
      const __m256i storedA = _mm256_loadu_si256(kept);
      const __m256i storedB = _mm256_loadu_si256(kept + 1);
      const auto unchanged =
          static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(a, storedA)))) |
          static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(b, storedB)))) << 4;
      const unsigned run = joining & ~unchanged & 0xFFu;
      const __m256i bytes = _mm256_shuffle_epi8(drawn, lowBytes);
      const std::uint64_t eight =
          static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 0)) |
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4))) << 32;
      std::memcpy(o, &eight, 8);
      if (run == 0xFFu) {
        _mm256_storeu_si256(kept, a);
        _mm256_storeu_si256(kept + 1, b);
        o += 8;
        j += 8;
        continue;
      }
      // The cells of the run take their new words, the others keep what is
      // stored: whole-vector stores, which later reads of those cells can be
      // served from (a masked store would make them wait for it).
      const auto n = static_cast<long long>(std::countr_one(run));
      const __m256i count = _mm256_set1_epi64x(n);
      const __m256i inRunA = _mm256_cmpgt_epi64(count, lanes);
      const __m256i inRunB = _mm256_cmpgt_epi64(count, _mm256_add_epi64(lanes, _mm256_set1_epi64x(4)));
      _mm256_storeu_si256(kept, _mm256_blendv_epi8(storedA, a, inRunA));
      _mm256_storeu_si256(kept + 1, _mm256_blendv_epi8(storedB, b, inRunB));
      out = o + n;
      return j + static_cast<std::uint64_t>(n);
    }
    out = o;
    if (j < stop && joins(in, stored, j, style)) return Portable::take(out, j, stop, style, in, stored);
    return j;
  }
};

#endif

}  // namespace celldelta::plain_run
