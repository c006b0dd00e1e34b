// One steady frame of the hero in the training yard doing his moves (walking,
// jumping, punching, kicking, a shuriken, the sword, the bow), after a warm-up
// pass of them. Heap allocations are counted per frame, with two kinds of
// frame apart: a projectile's life (the frame it is spawned, the next where it
// starts, the one it is destroyed in) and a collider switched on (the hit
// zones per swing: the physics state is made anew).
#include <benchmark/benchmark.h>

#include "alloc/counting_new.h"
#include "alloc/training_hero.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_system.h"

namespace kage {
namespace {

void BM_HeroPlayFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  test::TrainingHero yard(true);
  PhysicsSystem* physics = PhysicsSystem::Current();
  if (!yard.ready() || !physics) {
    state.SkipWithError("the training yard has no hero");
    return;
  }
  yard.Cycle();
  struct Tally {
    uint64_t allocations = 0;
    int64_t frames = 0;
  } steady, projectile, collider;
  bool lastChangedRoots = false;
  for (auto _ : state) {
    const size_t roots = yard.world().scene().RootTransforms().size();
    const size_t colliders = physics->ColliderCount();
    test::AllocationWindow window;
    yard.Frame();
    const uint64_t n = window.count();
    const bool changedRoots = yard.world().scene().RootTransforms().size() != roots;
    Tally& t = changedRoots || lastChangedRoots ? projectile : physics->ColliderCount() > colliders ? collider : steady;
    t.allocations += n;
    ++t.frames;
    lastChangedRoots = changedRoots;
  }
  auto per = [](const Tally& t) {
    return static_cast<double>(t.allocations) / static_cast<double>(t.frames ? t.frames : 1);
  };
  state.counters["allocs/frame"] = per(steady);
  state.counters["projectile frames"] = static_cast<double>(projectile.frames);
  state.counters["allocs/projectile frame"] = per(projectile);
  state.counters["collider-on frames"] = static_cast<double>(collider.frames);
  state.counters["allocs/collider-on frame"] = per(collider);
}

// Two whole passes of the moves.
BENCHMARK(BM_HeroPlayFrame)->Iterations(2 * test::TrainingHero::CycleFrames())->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
