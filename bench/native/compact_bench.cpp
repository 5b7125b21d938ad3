// The compact encoder beside the default one on the same frames: a full
// redraw (every cell changes, style runs of a few cells), a sparse update
// (1% of the cells of a text view change) and a text view scrolled by one
// line; and the scroll search alone on the sparse frames, the cost that a
// frame which does not scroll pays for it.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/frame_encoder.hpp"
#include "render/scroll_plan.hpp"

namespace {

using celldelta::Renderer;
using celldelta::RendererOptions;
using Frame = std::vector<std::uint32_t>;

constexpr int kWidth = 200, kHeight = 60;

enum class Mode { basic, compact, compactFullWidth };

RendererOptions optionsOf(Mode mode) {
  RendererOptions options;
  options.compact = mode != Mode::basic;
  options.fullWidth = mode == Mode::compactFullWidth;
  return options;
}

// Runs of 1-12 cells in one style, random colours, attributes now and then.
Frame styledFrame(std::uint32_t seed) {
  std::mt19937 rng(seed);
  Frame frame(2 * kWidth * kHeight);
  for (std::size_t i = 0; i < frame.size() / 2;) {
    const std::uint32_t style = (rng() % 256) | (rng() % 256) << 8 | (rng() % 3 == 0 ? (1u << (16 + rng() % 8)) : 0);
    for (std::uint32_t run = 1 + rng() % 12; run > 0 && i < frame.size() / 2; --run, ++i) {
      frame[2 * i] = rng() % 7 == 0 ? 0x20 : 0x21 + rng() % 94;
      frame[2 * i + 1] = style;
    }
  }
  return frame;
}

// A line of a text view: words in a few colours, then blanks.
std::vector<std::uint32_t> textLine(std::mt19937& rng) {
  std::vector<std::uint32_t> line(2 * kWidth);
  const int end = static_cast<int>(kWidth * (30 + rng() % 70) / 100);
  const std::uint32_t colours[] = {255, 39, 114, 204, 180};
  std::uint32_t style = 0xFFFF;
  for (int x = 0; x < kWidth; ++x) {
    if (x < end && rng() % 6 == 0) style = colours[rng() % 5] | 0xFF00;
    line[2 * x] = x < end && rng() % 6 != 0 ? 'a' + rng() % 26 : ' ';
    line[2 * x + 1] = x < end ? style : 0xFFFF;
  }
  return line;
}

std::vector<Frame> textViewScrolling(int frames) {
  std::mt19937 rng(7);
  std::vector<std::vector<std::uint32_t>> lines;
  for (int n = 0; n < kHeight + frames; ++n) lines.push_back(textLine(rng));
  std::vector<Frame> out;
  for (int k = 0; k < frames; ++k) {
    Frame f;
    for (int y = 0; y < kHeight; ++y) f.insert(f.end(), lines[k + y].begin(), lines[k + y].end());
    out.push_back(f);
  }
  return out;
}

// The first frame of the text view and a copy with 1% of its cells changed.
std::vector<Frame> sparseFrames() {
  const Frame base = textViewScrolling(1)[0];
  Frame changed = base;
  std::mt19937 rng(3);
  for (int n = 0; n < kWidth * kHeight / 100; ++n) changed[2 * (rng() % (kWidth * kHeight)) + 1] ^= 0x01;
  return {changed, base};
}

void encodeInTurn(benchmark::State& state, Mode mode, const std::vector<Frame>& frames, const Frame& first) {
  auto renderer = Renderer::create(kWidth, kHeight, optionsOf(mode));
  (void)celldelta::encodeFrame(*renderer, first);
  std::size_t next = 0, bytes = 0;
  for (auto _ : state) {
    auto update = celldelta::encodeFrame(*renderer, frames[next]);
    benchmark::DoNotOptimize(update->data());
    bytes += update->size();
    next = (next + 1) % frames.size();
  }
  state.counters["update_bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void BM_CompactFullRedraw(benchmark::State& state) {
  const std::vector<Frame> frames{styledFrame(2), styledFrame(1)};
  encodeInTurn(state, static_cast<Mode>(state.range(0)), frames, frames[1]);
}

void BM_CompactSparse(benchmark::State& state) {
  const auto frames = sparseFrames();
  encodeInTurn(state, static_cast<Mode>(state.range(0)), frames, frames[1]);
}

// The view moves on by a line every frame; a fresh renderer every 16 frames
// starts from the first frame again.
void BM_CompactScroll(benchmark::State& state) {
  const auto frames = textViewScrolling(17);
  const Mode mode = static_cast<Mode>(state.range(0));
  std::size_t bytes = 0, drawn = 0;
  auto renderer = Renderer::create(kWidth, kHeight, optionsOf(mode));
  for (auto _ : state) {
    if (drawn % 16 == 0) {
      state.PauseTiming();
      (void)renderer->resize(kWidth, kHeight);
      (void)celldelta::encodeFrame(*renderer, frames[0]);
      state.ResumeTiming();
    }
    auto update = celldelta::encodeFrame(*renderer, frames[1 + drawn % 16]);
    benchmark::DoNotOptimize(update->data());
    bytes += update->size();
    ++drawn;
  }
  state.counters["update_bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// As the encoder runs it from frame to frame: the stored frame's row prints
// kept from the update before, the new frame's made.
void BM_ScrollSearchOnSparse(benchmark::State& state) {
  const auto frames = sparseFrames();
  const std::uint32_t blank[2] = {0x20, 0xFFFF};
  celldelta::scroll::Scratch scratch;
  for (auto _ : state) {
    auto plan = celldelta::scroll::plan({frames[0].data(), kWidth, kHeight, 2}, {frames[1].data(), kWidth, kHeight, 2},
                                        blank, 0, scratch);
    benchmark::DoNotOptimize(plan);
    scratch.storedPrintsValid = true;
  }
}

void modes(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1)->Arg(2)->ArgName("basic0_compact1_fullwidth2"); }

BENCHMARK(BM_CompactFullRedraw)->Apply(modes);
BENCHMARK(BM_CompactSparse)->Apply(modes);
BENCHMARK(BM_CompactScroll)->Apply(modes);
BENCHMARK(BM_ScrollSearchOnSparse);

}  // namespace
