// Every search this target has against every position a difference can take, across
// lengths that end inside and at the edge of each step size.
#include <gtest/gtest.h>

#include <vector>

#include "render/first_difference.hpp"

namespace celldelta {
namespace {

using Search = std::size_t (*)(const std::uint32_t*, const std::uint32_t*, std::size_t) noexcept;

void checkEveryPosition(Search find) {
  for (std::size_t count = 0; count <= 100; ++count) {
    // One word of slack before the arrays so that the loads are unaligned.
    std::vector<std::uint32_t> a(count + 1, 7), b(count + 1, 7);
    const std::uint32_t* x = a.data() + 1;
    ASSERT_EQ(find(x, b.data() + 1, count), count) << "equal, count " << count;
    for (std::size_t at = 0; at < count; ++at) {
      b[at + 1] ^= 0x80000000;  // a difference in one bit only
      ASSERT_EQ(find(x, b.data() + 1, count), at) << "count " << count;
      b[count] ^= 1;  // a later difference does not hide the first
      ASSERT_EQ(find(x, b.data() + 1, count), at) << "count " << count;
      b[count] ^= 1;
      b[at + 1] ^= 0x80000000;
    }
  }
}

TEST(FirstDifference, PortableFindsTheFirstDifferingWord) {
  checkEveryPosition(search::firstDifferencePortable);
}

#if defined(__x86_64__)
TEST(FirstDifference, Sse2FindsTheFirstDifferingWord) {
  checkEveryPosition(search::firstDifferenceSse2);
}

TEST(FirstDifference, Avx2FindsTheFirstDifferingWord) {
  if (!search::hasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  checkEveryPosition(search::firstDifferenceAvx2);
}

TEST(FirstDifference, Avx512FindsTheFirstDifferingWord) {
  if (!search::hasAvx512()) GTEST_SKIP() << "this processor has no AVX-512";
  checkEveryPosition(search::firstDifferenceAvx512);
}
#elif defined(__aarch64__)

TEST(FirstDifference, NeonFindsTheFirstDifferingWord) {
  checkEveryPosition(search::firstDifferenceNeon);
}
#endif

}  // namespace
}  // namespace celldelta
