// NEON search, for 64-bit Arm targets (Advanced SIMD is part of every AArch64
// processor, so there is nothing to detect at run time).
#include "render/first_difference.hpp"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <bit>

namespace celldelta {
namespace search {
namespace {

// Like the x86 versions: one test per wide stretch, and a look inside only
// once it holds a difference.

inline uint32x4_t difference4(const std::uint32_t* a, const std::uint32_t* b) noexcept {
  return veorq_u32(vld1q_u32(a), vld1q_u32(b));
}

// Whether the 16 words from a and b are all equal: one test for 64 bytes.
inline bool allEqual16(const std::uint32_t* a, const std::uint32_t* b) noexcept {
  const uint32x4_t any = vorrq_u32(vorrq_u32(difference4(a, b), difference4(a + 4, b + 4)),
                                   vorrq_u32(difference4(a + 8, b + 8), difference4(a + 12, b + 12)));
  return vmaxvq_u32(any) == 0;
}

// 16 bits per word of the 4 words from a and b, all set where the words differ.
inline std::uint64_t differMask4(const std::uint32_t* a, const std::uint32_t* b) noexcept {
  const uint32x4_t difference = difference4(a, b);
  const uint16x4_t differ = vmovn_u32(vtstq_u32(difference, difference));
  return vget_lane_u64(vreinterpret_u64_u16(differ), 0);
}

}  // namespace

std::size_t firstDifferenceNeon(const std::uint32_t* a, const std::uint32_t* b,
                                std::size_t count) noexcept {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    if (!allEqual16(a + i, b + i)) break;
  }
  for (; i + 4 <= count; i += 4) {
    const std::uint64_t differ = differMask4(a + i, b + i);
    if (differ != 0) return i + static_cast<std::size_t>(std::countr_zero(differ)) / 16;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return count;
}

}  // namespace search
}  // namespace celldelta

#endif
