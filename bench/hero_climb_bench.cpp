// The hero hanging on the training yard's climbing wall, per frame: with the
// stick at rest (range 0), and with the climb button tapped and the stick down
// (range 1), so every other frame runs the climb search from the middle of the
// edge (a capsule sweep that finds nothing below). The difference, doubled, is
// the search's cost in a frame; BM_ClimbSearchSweep times its sweep alone.
// Heap allocations per frame are counted too.
#include <benchmark/benchmark.h>

#include "alloc/counting_new.h"
#include "alloc/training_hero.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

void Queue(test::TrainingHero& yard, InputEvent::Kind kind, const char* name, float x = 0, float y = 0) {
  yard.world().input().Queue({kind, name, x, y, kSourceAutomation});
}

bool Ready(benchmark::State& state, const test::TrainingHero& yard) {
  if (!yard.ready()) state.SkipWithError("the training yard has no hero");
  return yard.ready();
}

void BM_HeroHangFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  test::TrainingHero yard(false);
  if (!Ready(state, yard)) return;
  HeroCtrl& hero = yard.hero();
  // Under the face's ledge, then up to it.
  hero.GetComponent<Rigidbody>()->SetPosition({-11.0f, 0.0f, -12.45f});
  yard.world().StepSeconds(0.5);
  Queue(yard, InputEvent::Kind::Stick, "", 0, 1);
  Queue(yard, InputEvent::Kind::KeyDown, "E");
  yard.world().Step();
  Queue(yard, InputEvent::Kind::KeyUp, "E");
  Queue(yard, InputEvent::Kind::Stick, "", 0, 0);
  yard.world().StepSeconds(2.0);
  if (hero.climbState != ClimbState::Edge) {
    state.SkipWithError("the hero does not hang from the ledge");
    return;
  }
  const bool search = state.range(0) != 0;
  // Stick down while hanging: the search looks below (nothing there) and he stays.
  if (search) Queue(yard, InputEvent::Kind::Stick, "", 0, -1);
  yard.world().Step();
  uint64_t allocations = 0;
  int64_t frames = 0;
  bool down = false;
  for (auto _ : state) {
    if (search) {
      down = !down;
      Queue(yard, down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, "E");
    }
    test::AllocationWindow window;
    yard.world().Step();
    allocations += window.count();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
  state.counters["still hanging"] = hero.climbState == ClimbState::Edge ? 1 : 0;
}

// The search's own sweep from the hang, as the climb search casts it: the
// capsule across his grip height, swept down its reach against layer 9.
void BM_ClimbSearchSweep(benchmark::State& state) {
  Log::SetQuiet(true);
  test::TrainingHero yard(false);
  if (!Ready(state, yard)) return;
  const HeroCtrl& hero = yard.hero();
  const Vec3 centre(-11.0f, 2.7f, -12.2f);
  const Vec3 along(0.0f, 0.0f, 1.0f);
  int hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    hits += Physics::CapsuleCast(centre - along, centre + along, hero.climbCheckRadius, -math::kUp, hit,
                                 hero.climbCheckDistance, hero.climbLayers);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hits"] = hits;
}

BENCHMARK(BM_ClimbSearchSweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeroHangFrame)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
