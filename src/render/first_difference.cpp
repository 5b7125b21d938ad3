#include "render/first_difference.hpp"

namespace celldelta {
namespace search {

// For targets without a vector version here. Eight words per step with no
// branch inside the step, so that the compiler can vectorise the comparison.
std::size_t firstDifferencePortable(const std::uint32_t* a, const std::uint32_t* b,
                                    std::size_t count) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint32_t any = 0;
    for (std::size_t k = 0; k < 8; ++k) any |= a[i + k] ^ b[i + k];
    if (any != 0) break;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return count;
}

}  // namespace search

namespace {

using Search = std::size_t (*)(const std::uint32_t*, const std::uint32_t*, std::size_t) noexcept;

// The target decides at build time which versions exist; on x86-64 the
// processor then decides between them once.
Search chooseSearch() noexcept {
#if defined(__x86_64__)
  if (search::hasAvx512()) return search::firstDifferenceAvx512;
  return search::hasAvx2() ? search::firstDifferenceAvx2 : search::firstDifferenceSse2;
#elif defined(__aarch64__)
  return search::firstDifferenceNeon;
#elif defined(__wasm_simd128__)
  return search::firstDifferenceWasm;
#else
  return search::firstDifferencePortable;
#endif
}

}  // namespace

std::size_t firstDifference(const std::uint32_t* a, const std::uint32_t* b,
                            std::size_t count) noexcept {
  static const Search search = chooseSearch();
  return search(a, b, count);
}

}  // namespace celldelta
