// The hero's animator with his full controller on the mannequin, per frame:
// running, then through the punch, kick, sword, bow, throw and jump states on
// a fixed loop. Time per frame and heap allocations per frame after a warm-up
// loop; the hit-zone events of the attack clips reach a receiver.
#include <benchmark/benchmark.h>

#include <string>

#include "alloc/counting_new.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {

// Stands in for the hero's hit zones: counts the events the attack clips fire.
class BenchHitZones : public Behaviour {
 public:
  BenchHitZones() { SetHooks(kHookNone); }
  void HitZoneOn(int) { ++events; }
  void HitZoneOff(int) { ++events; }
  int events = 0;
};

KAGE_REGISTER(BenchHitZones, Behaviour) {
  t.Method("HitZoneOn", &BenchHitZones::HitZoneOn).Method("HitZoneOff", &BenchHitZones::HitZoneOff);
}

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kLoopFrames = 480;

// What the hero's code would set on frame f of the loop.
void Drive(Animator& a, int f) {
  a.SetFloat("AxisY", f < 60 ? 1.0f : 0.0f);
  a.SetBool("Grounded", f < 420 || f >= 450);
  struct Pulse {
    const char* param;
    int on, off;
  };
  static constexpr Pulse kPulses[] = {{"Attack1", 60, 70},   {"Attack2", 120, 130}, {"Sword", 180, 300},
                                      {"Attack1", 200, 210}, {"Attack2", 240, 250}, {"Bow", 300, 360},
                                      {"Attack1", 310, 320}, {"Throw", 360, 370},   {"Jump", 420, 425}};
  for (const Pulse& p : kPulses) {
    if (f == p.on) a.SetBool(p.param, true);
    if (f == p.off) a.SetBool(p.param, false);
  }
}

void BM_HeroAnimatorFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  test::TestWorld world;
  std::string err;
  auto t = Assets::Load<Template>("templates/mannequin.json", &err);
  auto controller = Assets::Load<AnimatorController>("anim/hero_base.controller.json", &err);
  if (!t || !controller) {
    state.SkipWithError(err.c_str());
    return;
  }
  GameObject* figure = Instantiate(*t);
  auto* zones = figure->AddComponent<BenchHitZones>();
  auto* a = figure->AddComponent<Animator>();
  a->SetController(controller);
  int f = 0;
  auto frame = [&] {
    Drive(*a, f);
    a->Step(kDt);
    f = (f + 1) % kLoopFrames;
  };
  for (int k = 0; k < kLoopFrames; ++k) frame();
  const int warmEvents = zones->events;
  uint64_t allocations = 0;
  int attackFrames = 0;
  for (auto _ : state) {
    test::AllocationWindow window;
    frame();
    allocations += window.count();
    const AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
    attackFrames += s.IsTag("Attack1") || s.IsTag("Attack2") || s.IsTag("Shoot") || s.IsTag("Action");
  }
  using C = benchmark::Counter;
  state.counters["allocs/frame"] = C(static_cast<double>(allocations), C::kAvgIterations);
  state.counters["attack share"] = C(attackFrames, C::kAvgIterations);
  state.counters["hit events"] = static_cast<double>(zones->events - warmEvents);
}

// Whole loops, so every state of the loop is in the figure.
BENCHMARK(BM_HeroAnimatorFrame)->Iterations(kLoopFrames * 10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
