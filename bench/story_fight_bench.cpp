// The busiest story levels in full fight, headless: levels 3 to 9 with
// every guard after the hero, who stands his ground and cannot die (on
// level 7 the King's guards keep to their roof, so their paths stay
// partial; level 9 is the whole wave at once before a cheering crowd; level
// 5's townsfolk stroll). Reported as seconds of game per second of wall time on
// this one thread.
#include <benchmark/benchmark.h>

#include <limits>

#include "engine/core/game_object.h"
#include "engine/platform/runtime.h"
#include "fixtures/steady_play.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"

namespace kage {
namespace {

void BM_StoryLevelFight(benchmark::State& state) {
  test::SteadyPlay play(false, static_cast<int>(state.range(0)));
  if (!play.error().empty()) {
    state.SkipWithError(play.error().c_str());
    return;
  }
  GameObject* hero = GameObject::Find("Ninja");
  if (!hero || !hero->GetComponent<HeroCtrl>()) {
    state.SkipWithError("no hero");
    return;
  }
  hero->GetComponent<HeroCtrl>()->currentHealth = std::numeric_limits<int>::max() / 2;
  int guards = 0;
  for (GameObject* g : GameObject::FindGameObjectsWithTag("Enemy"))
    if (auto* ai = g->GetComponent<EnemyAI>()) {
      ai->isAlwaysTracking = true;
      ++guards;
    }
  // Let them all arrive before timing.
  for (int k = 0; k < 900; ++k) play.Frame();
  for (auto _ : state) play.Frame();
  state.counters["guards"] = guards;
  state.counters["game s/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * Runtime::kHeadlessFrame,
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StoryLevelFight)
    ->DenseRange(3, 9)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
