// AVX-512, AVX2 and SSE2 searches, for x86-64 targets only (SSE2 is part of x86-64).
#include "render/first_difference.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <bit>

namespace celldelta {
namespace search {
namespace {

// Both versions compare a wide stretch per step and look inside it only once
// it holds a difference: no call per block, and the position comes for free
// from the comparison mask.

// One bit per byte of the 8 words from a and b, set where the words are equal.
__attribute__((target("avx2"))) inline std::uint32_t equalMask8(const std::uint32_t* a,
                                                               const std::uint32_t* b) noexcept {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(x, y)));
}

__attribute__((target("avx2"))) inline __m256i difference8(const std::uint32_t* a,
                                                           const std::uint32_t* b) noexcept {
  return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
}

// Whether the 32 words from a and b are all equal: one test for 128 bytes.
__attribute__((target("avx2"))) inline bool allEqual32(const std::uint32_t* a,
                                                      const std::uint32_t* b) noexcept {
  const __m256i any =
      _mm256_or_si256(_mm256_or_si256(difference8(a, b), difference8(a + 8, b + 8)),
                      _mm256_or_si256(difference8(a + 16, b + 16), difference8(a + 24, b + 24)));
  return _mm256_testz_si256(any, any) != 0;
}

}  // namespace

__attribute__((target("avx2"))) std::size_t firstDifferenceAvx2(const std::uint32_t* a,
                                                                const std::uint32_t* b,
                                                                std::size_t count) noexcept {
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    if (!allEqual32(a + i, b + i)) break;
  }
  for (; i + 8 <= count; i += 8) {
    const std::uint32_t equal = equalMask8(a + i, b + i);
    if (equal != ~0u) return i + static_cast<std::size_t>(std::countr_one(equal)) / 4;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return count;
}

// 16 words per compare, whose mask gives the position at once; over a long
// unchanged stretch 64 words (256 bytes) per test, as wide as the C
// library's own comparison goes on such processors, so that an unchanged
// frame is read as fast as memcmp would read it. Most stretches between two
// changed cells are short and end in the first compare.
__attribute__((target("avx512f"))) std::size_t firstDifferenceAvx512(const std::uint32_t* a,
                                                                    const std::uint32_t* b,
                                                                    std::size_t count) noexcept {
  const auto differing16 = [&](std::size_t k) __attribute__((target("avx512f"))) {
    return static_cast<unsigned>(_mm512_cmpneq_epi32_mask(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k)));
  };
  const auto difference16 = [&](std::size_t k) __attribute__((target("avx512f"))) {
    return _mm512_xor_si512(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k));
  };
  std::size_t i = 0;
  if (count >= 16) {
    if (const unsigned first = differing16(0)) return static_cast<std::size_t>(std::countr_zero(first));
    i = 16;
  }
  for (; i + 64 <= count; i += 64) {
    const __m512i any = _mm512_or_si512(_mm512_or_si512(difference16(i), difference16(i + 16)),
                                        _mm512_or_si512(difference16(i + 32), difference16(i + 48)));
    if (_mm512_test_epi64_mask(any, any) != 0) break;
  }
  for (; i + 16 <= count; i += 16) {
    if (const unsigned differing = differing16(i)) return i + static_cast<std::size_t>(std::countr_zero(differing));
  }
  if (i < count) {
    // The last words by a masked load, which reads nothing past the end.
    const auto valid = static_cast<__mmask16>((1u << (count - i)) - 1);
    const auto differing = static_cast<unsigned>(_mm512_mask_cmpneq_epi32_mask(
        valid, _mm512_maskz_loadu_epi32(valid, a + i), _mm512_maskz_loadu_epi32(valid, b + i)));
    if (differing != 0) return i + static_cast<std::size_t>(std::countr_zero(differing));
  }
  return count;
}

namespace {

// One bit per byte of the 4 words from a and b, set where the words are equal.
inline std::uint32_t equalMask4(const std::uint32_t* a, const std::uint32_t* b) noexcept {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)));
}

}  // namespace

std::size_t firstDifferenceSse2(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const std::uint32_t equal = equalMask4(a + i, b + i) & equalMask4(a + i + 4, b + i + 4) &
                                equalMask4(a + i + 8, b + i + 8) & equalMask4(a + i + 12, b + i + 12);
    if (equal != 0xFFFFu) break;
  }
  for (; i + 4 <= count; i += 4) {
    const std::uint32_t equal = equalMask4(a + i, b + i);
    if (equal != 0xFFFFu) return i + static_cast<std::size_t>(std::countr_one(equal)) / 4;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return count;
}

bool hasAvx2() noexcept { return __builtin_cpu_supports("avx2"); }
bool hasAvx512() noexcept { return __builtin_cpu_supports("avx512f") && hasAvx2(); }

}  // namespace search
}  // namespace celldelta

#endif
