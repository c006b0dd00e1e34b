// Level 0 in steady play: frame time and heap allocations per frame, headless
// and rendered offscreen (allocations counted on the frame's own thread).
#include <benchmark/benchmark.h>

#include "alloc/counting_new.h"
#include "fixtures/steady_play.h"

namespace kage {
namespace {

void SteadyFrame(benchmark::State& state, bool rendered) {
  test::SteadyPlay play(rendered);
  if (!play.error().empty()) {
    state.SkipWithError(play.error().c_str());
    return;
  }
  uint64_t allocations = 0;
  for (auto _ : state) {
    test::AllocationWindow window;
    play.Frame();
    allocations += window.count();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_SteadyFrameHeadless(benchmark::State& state) { SteadyFrame(state, false); }
void BM_SteadyFrameRendered(benchmark::State& state) { SteadyFrame(state, true); }

// A fixed count keeps the hero walking (short of the goal ring) through every frame measured.
BENCHMARK(BM_SteadyFrameHeadless)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyFrameRendered)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kage
