// encodeFrame on three grid sizes: idle (same frame again), full redraw
// (every cell changes), sparse (1% of cells change), and memcmp over the same
// two buffers as the floor that an idle frame can approach; then the UTF-16
// widening of a full redraw's update.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/frame_encoder.hpp"
#include "render/utf16.hpp"

namespace {

using celldelta::Renderer;
using Frame = std::vector<std::uint32_t>;

constexpr std::uint32_t kWideSamples[] = {0x4E2D, 0x6587, 0x3042, 0xAC00, 0x1F600};

// A screenful of text in mixed colours and attributes, with a wide character
// (and its continuation cell) now and then.
Frame makeFrame(int width, int height, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Frame frame(2 * static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = 2 * (static_cast<std::size_t>(y) * width + x);
      const std::uint32_t style = (rng() % 256) | (rng() % 256) << 8 | ((rng() % 4 == 0) ? (rng() % 256) << 16 : 0);
      if (x + 1 < width && rng() % 16 == 0) {
        frame[i] = kWideSamples[rng() % std::size(kWideSamples)];
        frame[i + 1] = style;
        frame[i + 2] = celldelta::WIDE_CONTINUATION;
        frame[i + 3] = style;
        ++x;
      } else {
        frame[i] = 0x21 + rng() % 94;
        frame[i + 1] = style;
      }
    }
  }
  return frame;
}

Renderer rendererShowing(int width, int height, const Frame& frame) {
  auto r = Renderer::create(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
  (void)celldelta::encodeFrame(*r, frame);
  return std::move(*r);
}

// Encodes the frames in turn, forever; reports cells and update bytes.
void encodeInTurn(benchmark::State& state, Renderer& renderer, const std::vector<Frame>& frames) {
  std::size_t next = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto update = celldelta::encodeFrame(renderer, frames[next]);
    benchmark::DoNotOptimize(update->data());
    bytes += update->size();
    next = (next + 1) % frames.size();
  }
  const auto cells = static_cast<std::int64_t>(renderer.width()) * renderer.height();
  state.SetItemsProcessed(state.iterations() * cells);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["update_bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void BM_Idle(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const std::vector<Frame> frames{makeFrame(w, h, 1)};
  Renderer renderer = rendererShowing(w, h, frames[0]);
  encodeInTurn(state, renderer, frames);
}

void BM_IdleMemcmpFloor(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const Frame frame = makeFrame(w, h, 1);
  const Frame stored = frame;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(frame.data(), stored.data(), frame.size() * 4));
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_FullRedraw(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame a = makeFrame(w, h, 1), b = makeFrame(w, h, 2);
  for (std::size_t i = 0; i < a.size(); i += 2) {
    if (a[i] == b[i] && a[i + 1] == b[i + 1]) b[i + 1] ^= 1;  // every cell must change
  }
  const std::vector<Frame> frames{b, a};
  Renderer renderer = rendererShowing(w, h, a);
  encodeInTurn(state, renderer, frames);
}

void BM_Sparse(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const Frame base = makeFrame(w, h, 1);
  Frame changed = base;
  std::mt19937 rng(3);
  const std::size_t cells = base.size() / 2;
  for (std::size_t n = 0; n < cells / 100; ++n) {
    const std::size_t i = 2 * (rng() % cells);
    if (changed[i] == celldelta::WIDE_CONTINUATION) continue;
    changed[i + 1] ^= 0x0101;  // new colours, same character
  }
  const std::vector<Frame> frames{changed, base};
  Renderer renderer = rendererShowing(w, h, base);
  encodeInTurn(state, renderer, frames);
}

// The UTF-16 form of a full redraw's update (the step between encodeFrame
// and the string renderDiff returns), by each version of the widening.
template <bool Avx2>
void BM_WidenFullRedraw(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (Avx2 && !celldelta::widen::hasAvx2()) {
    state.SkipWithError("no AVX2 here");
    return;
  }
  auto r = Renderer::create(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  const std::string update(*celldelta::encodeFrame(*r, makeFrame(w, h, 1)));
  std::u16string units(update.size(), u'\0');
  for (auto _ : state) {
    const std::size_t n = Avx2 ? celldelta::widen::avx2(update.data(), update.size(), units.data())
                               : celldelta::widen::portable(update.data(), update.size(), units.data());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(update.size()));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({80, 24})->Args({200, 60})->Args({400, 120})->ArgNames({"w", "h"});
}

BENCHMARK(BM_Idle)->Apply(sizes);
BENCHMARK(BM_IdleMemcmpFloor)->Apply(sizes);
BENCHMARK(BM_FullRedraw)->Apply(sizes);
BENCHMARK(BM_Sparse)->Apply(sizes);
BENCHMARK(BM_WidenFullRedraw<false>)->Apply(sizes);
BENCHMARK(BM_WidenFullRedraw<true>)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
