// WebAssembly SIMD search (simd128, which every runtime the package runs on
// has), for wasm32 builds made with -msimd128.
#include "render/first_difference.hpp"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

namespace celldelta {
namespace search {
namespace {

// As the other vector versions: one test per 64 bytes, and a look inside
// only once a stretch holds a difference.
inline v128_t difference4(const std::uint32_t* a, const std::uint32_t* b) noexcept {
  return wasm_v128_xor(wasm_v128_load(a), wasm_v128_load(b));
}

inline bool allEqual16(const std::uint32_t* a, const std::uint32_t* b) noexcept {
  const v128_t any = wasm_v128_or(wasm_v128_or(difference4(a, b), difference4(a + 4, b + 4)),
                                  wasm_v128_or(difference4(a + 8, b + 8), difference4(a + 12, b + 12)));
  return !wasm_v128_any_true(any);
}

}  // namespace

std::size_t firstDifferenceWasm(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    if (!allEqual16(a + i, b + i)) break;
  }
  for (; i + 4 <= count; i += 4) {
    const v128_t differ = wasm_i32x4_ne(wasm_v128_load(a + i), wasm_v128_load(b + i));
    const std::uint32_t lanes = wasm_i32x4_bitmask(differ);
    if (lanes != 0) return i + static_cast<std::size_t>(__builtin_ctz(lanes));
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return count;
}

}  // namespace search
}  // namespace celldelta

#endif
