#pragma once
// Where two word arrays first differ: the search behind skipping unchanged
// cells, the hot loop of a sparse or idle frame.
#include <cstddef>
#include <cstdint>

namespace celldelta {

// The index of the first word at which a and b differ, or count if none.
std::size_t firstDifference(const std::uint32_t* a, const std::uint32_t* b,
                            std::size_t count) noexcept;

// The versions firstDifference chooses from: the vector ones that the target
// has (AVX-512 and AVX2 only where the processor has them too), else the
// portable one.
namespace search {
std::size_t firstDifferencePortable(const std::uint32_t* a, const std::uint32_t* b,
                                    std::size_t count) noexcept;
#if defined(__x86_64__)
bool hasAvx2() noexcept;
bool hasAvx512() noexcept;
std::size_t firstDifferenceAvx512(const std::uint32_t* a, const std::uint32_t* b,
                                  std::size_t count) noexcept;
std::size_t firstDifferenceAvx2(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept;
std::size_t firstDifferenceSse2(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept;
#elif defined(__aarch64__)
std::size_t firstDifferenceNeon(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept;
#elif defined(__wasm_simd128__)
std::size_t firstDifferenceWasm(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept;
#endif
}  // namespace search

}  // namespace celldelta
