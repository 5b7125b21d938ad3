#include "render/utf16.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace celldelta {
namespace widen {
namespace {

// One character that does not fit in a byte, from its lead byte at in[0];
// returns the bytes it took and writes one or two units.
inline std::size_t decodeOne(const unsigned char* in, char16_t*& out) noexcept {
  const unsigned lead = in[0];
  if (lead < 0x80) {
    *out++ = static_cast<char16_t>(lead);
    return 1;
  }
  if (lead < 0xE0) {
    *out++ = static_cast<char16_t>((lead & 0x1Fu) << 6 | (in[1] & 0x3Fu));
    return 2;
  }
  if (lead < 0xF0) {
    *out++ = static_cast<char16_t>((lead & 0x0Fu) << 12 | (in[1] & 0x3Fu) << 6 | (in[2] & 0x3Fu));
    return 3;
  }
  const char32_t cp = ((lead & 0x07u) << 18 | (in[1] & 0x3Fu) << 12 | (in[2] & 0x3Fu) << 6 | (in[3] & 0x3Fu)) - 0x10000;
  *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
  *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 4;
}

}  // namespace

// Eight bytes at a time while they are ASCII (the compiler widens those
// with whatever vectors the target has), one character at a time otherwise.
std::size_t portable(const char* bytes, std::size_t size, char16_t* out) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  char16_t* const start = out;
  std::size_t i = 0;
  while (i < size) {
    if (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      if ((word & 0x8080808080808080u) == 0) {
        for (int k = 0; k < 8; ++k) out[k] = in[i + k];
        out += 8;
        i += 8;
        continue;
      }
    }
    i += decodeOne(in + i, out);
  }
  return static_cast<std::size_t>(out - start);
}

#if defined(__x86_64__) || defined(__wasm_simd128__)

namespace {

// The same inside a vector step, where more bytes follow than any character
// takes: two- and three-byte characters (Greek, box drawing, CJK) come mixed
// in no order a processor could guess, so both are worked out and one kept.
inline std::size_t decodeWithin(const unsigned char* in, char16_t*& out) noexcept {
  const unsigned lead = in[0];
  if (lead >= 0xF0) return decodeOne(in, out);
  const bool three = lead >= 0xE0;
  const unsigned ofTwo = (lead & 0x1Fu) << 6 | (in[1] & 0x3Fu);
  const unsigned ofThree = (lead & 0x0Fu) << 12 | (in[1] & 0x3Fu) << 6 | (in[2] & 0x3Fu);
  *out++ = static_cast<char16_t>(three ? ofThree : ofTwo);
  return three ? 3 : 2;
}

}  // namespace

#endif

#if defined(__wasm_simd128__)

// As avx2 below, 16 bytes per step with WebAssembly's 128-bit vectors.
std::size_t simd128(const char* bytes, std::size_t size, char16_t* out) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  char16_t* const start = out;
  std::size_t i = 0;
  while (i + 16 <= size) {
    const v128_t block = wasm_v128_load(in + i);
    const std::uint32_t high = wasm_i8x16_bitmask(block);
    wasm_v128_store(out, wasm_u16x8_extend_low_u8x16(block));
    wasm_v128_store(out + 8, wasm_u16x8_extend_high_u8x16(block));
    if (high == 0) {
      out += 16;
      i += 16;
      continue;
    }
    const auto ascii = static_cast<std::size_t>(std::countr_zero(high));
    out += ascii;
    i += ascii;
    // Characters beyond ASCII come in runs (CJK text, box drawing), each
    // taken by itself rather than with a vector step that stops at once.
    do {
      i += decodeWithin(in + i, out);
    } while (i + 16 <= size && in[i] >= 0x80);
  }
  return static_cast<std::size_t>(out - start) + portable(bytes + i, size - i, out);
}

#endif

#if defined(__x86_64__)

bool hasAvx2() noexcept { return __builtin_cpu_supports("avx2"); }

// 32 bytes per step: all of them are widened at once, and the step moves on
// past the ASCII ones; the character that stopped it is decoded by itself.
// Updates are mostly escape sequences and ASCII text, so most steps take 32.
__attribute__((target("avx2"))) std::size_t avx2(const char* bytes, std::size_t size,
                                                 char16_t* out) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  char16_t* const start = out;
  std::size_t i = 0;
  while (i + 32 <= size) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(block));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(block)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(block, 1)));
    if (high == 0) {
      out += 32;
      i += 32;
      continue;
    }
    const auto ascii = static_cast<std::size_t>(std::countr_zero(high));
    out += ascii;
    i += ascii;
    i += decodeWithin(in + i, out);
  }
  return static_cast<std::size_t>(out - start) + portable(bytes + i, size - i, out);
}

#else

bool hasAvx2() noexcept { return false; }
std::size_t avx2(const char* bytes, std::size_t size, char16_t* out) noexcept {
  return portable(bytes, size, out);
}

#endif

}  // namespace widen

std::u16string_view widenUtf8(std::string_view bytes, std::u16string& units) {
#if defined(__wasm_simd128__)
  static const auto widenWith = widen::simd128;
#else
  static const auto widenWith = widen::hasAvx2() ? widen::avx2 : widen::portable;
#endif
  // A UTF-8 string never has more UTF-16 units than bytes.
  units.resize_and_overwrite(bytes.size(), [&](char16_t* data, std::size_t) {
    return widenWith(bytes.data(), bytes.size(), data);
  });
  return units;
}

}  // namespace celldelta
