// Plain runs: the eight-cells-per-step path against the one-cell path, and
// long runs through the encoder, where the update grows while a run goes on.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/frame_encoder.hpp"
#include "render/plain_run.hpp"

namespace celldelta {
namespace {

constexpr std::uint32_t kStyle = 0x0102FF05;

struct Outcome {
  std::uint64_t after;
  std::string bytes;
  std::vector<std::uint32_t> stored;

  bool operator==(const Outcome&) const = default;
};

template <class Run>
Outcome take(const std::vector<std::uint32_t>& in, std::vector<std::uint32_t> stored, std::uint64_t stop) {
  std::string out(in.size() / 2 + 8, '\0');
  char* end = out.data();
  const std::uint64_t after = Run::take(end, 0, stop, kStyle, in.data(), stored.data());
  out.resize(static_cast<std::size_t>(end - out.data()));
  return {after, out, stored};
}

// Run shapes: n joining cells (the first always joins), then one that ends
// the run in a given way, in a row of 40 cells; the stored frame differs
// everywhere else.
enum class Ending { otherStyle, beyondAscii, unchanged, control, none };

TEST(PlainRun, EightAtATimeMatchesOneAtATime) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 rng(7);
  for (std::uint64_t n = 1; n <= 30; ++n) {
    for (Ending ending : {Ending::otherStyle, Ending::beyondAscii, Ending::unchanged, Ending::control, Ending::none}) {
      for (std::uint64_t stop : {n, n + 1, std::uint64_t{40}}) {
        SCOPED_TRACE("run of " + std::to_string(n) + ", ending " + std::to_string(static_cast<int>(ending)) +
                     ", stop " + std::to_string(stop));
        std::vector<std::uint32_t> in(80), stored(80);
        for (std::size_t c = 0; c < 40; ++c) {
          in[2 * c] = 0x21 + rng() % 94;
          in[2 * c + 1] = kStyle;
          stored[2 * c] = 0x20;
          stored[2 * c + 1] = kStyle ^ 1;
        }
        if (ending != Ending::none && n < 40) {
          const std::size_t c = n;
          if (ending == Ending::otherStyle) in[2 * c + 1] = kStyle ^ 0x100;
          if (ending == Ending::beyondAscii) in[2 * c] = 0xE9;
          if (ending == Ending::unchanged) stored[2 * c] = in[2 * c], stored[2 * c + 1] = in[2 * c + 1];
          if (ending == Ending::control) in[2 * c] = 0x0A;
        }
        const Outcome portable = take<plain_run::Portable>(in, stored, stop);
        EXPECT_EQ(take<plain_run::Avx2>(in, stored, stop), portable);
        EXPECT_LE(portable.after, stop);
      }
    }
  }
#else
  GTEST_SKIP() << "only the one-cell path is built here";
#endif
}

// A row of plain text far longer than the room the update starts with: the
// update grows while the run goes on, and no cell is lost or repeated.
TEST(PlainRun, LongRunsAcrossUpdateGrowth) {
  for (std::uint16_t width : {8191, 8192, 20000, 65535}) {
    SCOPED_TRACE(width);
    auto r = Renderer::create(width, 2);
    ASSERT_TRUE(r);
    std::vector<std::uint32_t> frame(4 * std::size_t{width});
    std::string expected = "\x1b[0m\x1b[1;1H";
    for (std::size_t c = 0; c < 2 * std::size_t{width}; ++c) {
      if (c == width) expected += "\x1b[2;1H";
      frame[2 * c] = 'a' + c % 26;
      frame[2 * c + 1] = 0xFFFF;
      expected += static_cast<char>('a' + c % 26);
    }
    auto update = encodeFrame(*r, frame);
    ASSERT_TRUE(update);
    EXPECT_TRUE(*update == expected);
    EXPECT_EQ(encodeFrame(*r, frame).value(), "\x1b[0m");
  }
}

}  // namespace
}  // namespace celldelta
