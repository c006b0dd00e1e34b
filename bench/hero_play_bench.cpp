// One steady frame of the hero in the training yard doing his moves (walking,
// jumping, punching, kicking, the sword, the bow, shurikens), after a warm-up
// pass of them. Heap allocations are counted per frame, the frames that spawn
// a projectile apart: a spawn makes its object, steady play makes nothing.
#include <benchmark/benchmark.h>

#include "alloc/counting_new.h"
#include "alloc/training_hero.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace kage {
namespace {

void BM_HeroPlayFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  test::TrainingHero yard(true);
  if (!yard.ready()) {
    state.SkipWithError("the training yard has no hero");
    return;
  }
  yard.Cycle();
  uint64_t steady = 0, spawning = 0;
  int64_t steadyFrames = 0, spawnFrames = 0;
  for (auto _ : state) {
    const size_t roots = yard.world().scene().RootTransforms().size();
    test::AllocationWindow window;
    yard.Frame();
    const uint64_t n = window.count();
    if (yard.world().scene().RootTransforms().size() > roots) {
      spawning += n;
      ++spawnFrames;
    } else {
      steady += n;
      ++steadyFrames;
    }
  }
  state.counters["allocs/frame"] = static_cast<double>(steady) / static_cast<double>(steadyFrames ? steadyFrames : 1);
  state.counters["spawns"] = static_cast<double>(spawnFrames);
  state.counters["allocs/spawn"] = static_cast<double>(spawning) / static_cast<double>(spawnFrames ? spawnFrames : 1);
}

// Two whole passes of the moves.
BENCHMARK(BM_HeroPlayFrame)->Iterations(2 * test::TrainingHero::CycleFrames())->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
