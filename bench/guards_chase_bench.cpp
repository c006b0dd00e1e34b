// Thirty guards chasing a hero who runs a wide circle on a flat navmesh: one
// whole frame of their AI, agents, clips and bodies (each guard with its five
// hit-zone bodies), the attack cadence running for all. He runs a little
// slower than they do, so most frames are chasing; heroHealthLost counts the
// blows of the few that catch him.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "fixtures/guard_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"

namespace kage {
namespace {

constexpr int kGuards = 30;
constexpr float kGuardRing = 18.0f;
constexpr float kHeroCircle = 10.0f;
constexpr float kHeroAngularSpeed = 0.25f;  // radians per second: 2.5 m/s along the circle

void BM_GuardsChaseFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  test::GuardRig rig;
  rig.hero->currentHealth = 1 << 30;  // blows land but never end the chase
  for (int k = 0; k < kGuards; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / kGuards;
    rig.Spawn({kGuardRing * std::cos(a), 0, kGuardRing * std::sin(a)}, [&](EnemyAI& g) {
      g.isAlwaysTracking = true;
      g.hasWeapon = k % 2 == 0;
    });
  }
  double t = 0.0;
  auto moveHero = [&] {
    t += test::TestWorld::kFrame;
    const float a = static_cast<float>(t) * kHeroAngularSpeed;
    rig.PlaceHero({kHeroCircle * std::cos(a), 0, kHeroCircle * std::sin(a)});
  };
  // Warm-up: the guards close in and the first attacks start.
  for (int i = 0; i < 600; ++i) {
    moveHero();
    rig.Frame();
  }
  for (auto _ : state) {
    moveHero();
    rig.Frame();
  }
  state.SetItemsProcessed(state.iterations() * kGuards);
  state.counters["heroHealthLost"] = static_cast<double>((1 << 30) - rig.hero->currentHealth);
}
BENCHMARK(BM_GuardsChaseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
