#pragma once
// UTF-16 code units of an update, the form in which the host stores a string
// with characters beyond Latin-1. Handing it those units saves it decoding
// UTF-8 a byte at a time.
#include <string>
#include <string_view>

namespace celldelta {

// The UTF-16 form of valid UTF-8 bytes (every update is valid UTF-8; other
// input is outside the contract), written into `units`, whose storage is
// reused from call to call. The view is good until `units` changes.
std::u16string_view widenUtf8(std::string_view bytes, std::u16string& units);

// The two versions widenUtf8 chooses from by what the processor has.
namespace widen {
std::size_t portable(const char* bytes, std::size_t size, char16_t* out) noexcept;
bool hasAvx2() noexcept;
std::size_t avx2(const char* bytes, std::size_t size, char16_t* out) noexcept;
#if defined(__wasm_simd128__)
std::size_t simd128(const char* bytes, std::size_t size, char16_t* out) noexcept;
#endif
}  // namespace widen

}  // namespace celldelta
