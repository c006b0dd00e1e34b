// The hero's IK pass in a steady frame of the training yard: standing across
// two treads of the feet station's stairs in combat stance (both feet placed,
// the body dropped, the look-at along the camera), with his shipped
// controller against a copy whose layers run no IK pass. The difference
// between the two is what the pass costs a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc/training_hero.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

// On the edge between the second and third treads (0.6 m and 0.9 m), facing
// east: the left foot on the upper tread, the right one on the lower.
const Vec3 kOnStairs{-11.0f, 0.9f, -11.325f};

void BM_HeroIKFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  test::TrainingHero yard(false);
  if (!yard.ready()) {
    state.SkipWithError("the training yard has no hero");
    return;
  }
  const bool ik = state.range(0) != 0;
  HeroCtrl& hero = yard.hero();
  auto* anim = hero.GetComponent<Animator>();
  if (!anim || !anim->controller() || anim->layerCount() < 3) {
    state.SkipWithError("the hero has no IK layers");
    return;
  }
  if (!ik) {
    auto bare = std::make_shared<AnimatorController>(*anim->controller());
    for (AnimatorLayer& l : bare->layers) l.ikPass = false;
    hero.animCtrl.baseC = bare;
    anim->SetController(bare);
    anim->SetLayerWeight(1, 1.0f);  // as his start-up left it
  }
  auto* rb = hero.GetComponent<Rigidbody>();
  if (!rb) {
    state.SkipWithError("the hero has no body");
    return;
  }
  // Held where he stands: a dynamic body would slide off the tread's edge.
  rb->SetKinematic(true);
  rb->SetPosition(kOnStairs);
  rb->SetRotation(math::Euler(0.0f, 90.0f, 0.0f));
  {
    InputSystem& in = yard.world().input();
    in.Queue({InputEvent::Kind::ButtonDown, "SelectWeapon", 0, 0, kSourceAutomation});
    yard.world().Step();
    in.Queue({InputEvent::Kind::ButtonUp, "SelectWeapon", 0, 0, kSourceAutomation});
  }
  yard.world().Step(120);
  if (hero.GetBaseState() != BaseState::Combat) {
    state.SkipWithError("the sword did not come out");
    return;
  }
  for (auto _ : state) yard.world().Step();
  // The hips stand about 0.3 m lower with the pass: it ran.
  state.counters["hips height"] =
      anim->GetBoneTransform(HumanBodyBones::Hips)->position().y - hero.transform()->position().y;
}

BENCHMARK(BM_HeroIKFrame)->ArgName("ik")->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
