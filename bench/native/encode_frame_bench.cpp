// encodeFrame on three grid sizes, in the basic layout and in the rgb
// layout with 24-bit colours on frames of the same shape (the same
// characters and attributes): idle (same frame again), full redraw (every
// cell changes), sparse (1% of cells change), scroll (the text moves up a
// row), and memcmp over the same two buffers as the floor that an idle frame
// can approach; then the UTF-16 widening of a full redraw's update.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "render/frame_encoder.hpp"
#include "render/utf16.hpp"

namespace {

using celldelta::Layout;
using celldelta::Renderer;
using Frame = std::vector<std::uint32_t>;

constexpr std::uint32_t kWideSamples[] = {0x4E2D, 0x6587, 0x3042, 0xAC00, 0x1F600};

template <Layout L>
constexpr std::size_t kWords = celldelta::wordsPerCell(L);

// A cell's style words: the basic style word as drawn, or in the rgb layout
// the same attributes with the colours as 24-bit words.
template <Layout L>
void putStyle(std::uint32_t* cell, std::uint32_t basic, std::mt19937& rng) {
  if constexpr (L == Layout::basic) {
    cell[1] = basic;
  } else {
    cell[1] = basic & 0xFF0000;
    cell[2] = 0x02000000 | (rng() & 0xFFFFFF);
    cell[3] = 0x02000000 | (rng() & 0xFFFFFF);
  }
}

// A screenful of text in mixed colours and attributes, with a wide character
// (and its continuation cell) now and then.
template <Layout L = Layout::basic>
Frame makeFrame(int width, int height, std::uint32_t seed) {
  constexpr std::size_t W = kWords<L>;
  std::mt19937 rng(seed);
  std::mt19937 colours(seed + 1000);
  Frame frame(W * static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t* cell = &frame[W * (static_cast<std::size_t>(y) * width + x)];
      const std::uint32_t style = (rng() % 256) | (rng() % 256) << 8 | ((rng() % 4 == 0) ? (rng() % 256) << 16 : 0);
      if (x + 1 < width && rng() % 16 == 0) {
        cell[0] = kWideSamples[rng() % std::size(kWideSamples)];
        putStyle<L>(cell, style, colours);
        cell[W] = celldelta::WIDE_CONTINUATION;
        std::copy(cell + 1, cell + W, cell + W + 1);
        ++x;
      } else {
        cell[0] = 0x21 + rng() % 94;
        putStyle<L>(cell, style, colours);
      }
    }
  }
  return frame;
}

template <Layout L = Layout::basic>
Renderer rendererShowing(int width, int height, const Frame& frame) {
  auto r = Renderer::create(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), {.layout = L});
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

template <Layout L>
void BM_Idle(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const std::vector<Frame> frames{makeFrame<L>(w, h, 1)};
  Renderer renderer = rendererShowing<L>(w, h, frames[0]);
  encodeInTurn(state, renderer, frames);
}

template <Layout L>
void BM_IdleMemcmpFloor(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const Frame frame = makeFrame<L>(w, h, 1);
  const Frame stored = frame;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(frame.data(), stored.data(), frame.size() * 4));
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

template <Layout L>
void BM_FullRedraw(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  constexpr std::size_t W = kWords<L>;
  Frame a = makeFrame<L>(w, h, 1), b = makeFrame<L>(w, h, 2);
  for (std::size_t i = 0; i < a.size(); i += W) {
    if (std::equal(&a[i], &a[i] + W, &b[i])) b[i + 1] ^= 1;  // every cell must change
  }
  const std::vector<Frame> frames{b, a};
  Renderer renderer = rendererShowing<L>(w, h, a);
  encodeInTurn(state, renderer, frames);
}

template <Layout L>
void BM_Sparse(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  constexpr std::size_t W = kWords<L>;
  const Frame base = makeFrame<L>(w, h, 1);
  Frame changed = base;
  std::mt19937 rng(3);
  const std::size_t cells = base.size() / W;
  for (std::size_t n = 0; n < cells / 100; ++n) {
    const std::size_t i = W * (rng() % cells);
    if (changed[i] == celldelta::WIDE_CONTINUATION) continue;
    // New colours, same character.
    if constexpr (L == Layout::basic) {
      changed[i + 1] ^= 0x0101;
    } else {
      changed[i + 2] ^= 0x010101;
      changed[i + 3] ^= 0x010101;
    }
  }
  const std::vector<Frame> frames{changed, base};
  Renderer renderer = rendererShowing<L>(w, h, base);
  encodeInTurn(state, renderer, frames);
}

// A log scrolling: each frame shows the rows of a taller text one row
// further down, so every row changes to what the row below it held.
template <Layout L>
void BM_Scroll(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const std::size_t row = kWords<L> * static_cast<std::size_t>(w);
  const Frame text = makeFrame<L>(w, 2 * h, 1);
  std::vector<Frame> frames;
  for (int top = 0; top < h; ++top) {
    frames.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(top * row),
                        text.begin() + static_cast<std::ptrdiff_t>((top + h) * row));
  }
  Renderer renderer = rendererShowing<L>(w, h, frames.back());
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

BENCHMARK(BM_Idle<Layout::basic>)->Apply(sizes);
BENCHMARK(BM_IdleMemcmpFloor<Layout::basic>)->Apply(sizes);
BENCHMARK(BM_FullRedraw<Layout::basic>)->Apply(sizes);
BENCHMARK(BM_Sparse<Layout::basic>)->Apply(sizes);
BENCHMARK(BM_Scroll<Layout::basic>)->Apply(sizes);
BENCHMARK(BM_Idle<Layout::rgb>)->Apply(sizes);
BENCHMARK(BM_IdleMemcmpFloor<Layout::rgb>)->Apply(sizes);
BENCHMARK(BM_FullRedraw<Layout::rgb>)->Apply(sizes);
BENCHMARK(BM_Sparse<Layout::rgb>)->Apply(sizes);
BENCHMARK(BM_Scroll<Layout::rgb>)->Apply(sizes);
BENCHMARK(BM_WidenFullRedraw<false>)->Apply(sizes);
BENCHMARK(BM_WidenFullRedraw<true>)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
