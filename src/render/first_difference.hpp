#pragma once
// Where two word arrays first differ: the search behind skipping unchanged
// cells, the hot loop of a sparse or idle frame.
#include <cstddef>
#include <cstdint>

namespace celldelta {

// The index of the first word at which a and b differ, or count if none.
std::size_t firstDifference(const std::uint32_t* a, const std::uint32_t* b,
                            std::size_t count) noexcept;

// The two versions firstDifference chooses from by what the processor has.
namespace search {
bool hasAvx2() noexcept;
std::size_t firstDifferenceAvx2(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept;
std::size_t firstDifferenceSse2(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept;
}  // namespace search

}  // namespace celldelta
