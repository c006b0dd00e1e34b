// Forty civilians strolling a small square of waypoints on a flat navmesh,
// the hero far off: one whole frame of their AI, agents, clips and bodies,
// with pauses, the random picks and the 20-second round running for all.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/log.h"
#include "fixtures/civilian_rig.h"
#include "game/npc/civillion_ai.h"

namespace kage {
namespace {

constexpr int kCivilians = 40;
constexpr float kSquare = 12.0f;  // waypoints on a 3 x 3 grid this wide

void BM_CiviliansStrollFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  test::CivilianRig rig;
  rig.PlaceHero({0, 0, -35});
  GameObject* points = rig.WayPoints({{-kSquare / 2, 0, -kSquare / 2}, {0, 0, -kSquare / 2},
                                      {kSquare / 2, 0, -kSquare / 2}, {-kSquare / 2, 0, 0},
                                      {0, 0, 0}, {kSquare / 2, 0, 0}, {-kSquare / 2, 0, kSquare / 2},
                                      {0, 0, kSquare / 2}, {kSquare / 2, 0, kSquare / 2}});
  for (int k = 0; k < kCivilians; ++k) {
    const float x = static_cast<float>(k % 8) * 2.0f - 7.0f;
    const float z = static_cast<float>(k / 8) * 2.0f - 4.0f;
    rig.Spawn({x, 0, z}, [&](CivillionAI& c) {
      c.patrolWayPoints = points;
      c.isMale = k % 2 == 0;
    });
  }
  // Warm-up: everyone under way and the first pauses over.
  rig.Seconds(12.0);
  for (auto _ : state) rig.Frame();
  state.SetItemsProcessed(state.iterations() * kCivilians);
}
BENCHMARK(BM_CiviliansStrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
