// Guards chasing and fighting the hero make no heap allocation in a steady
// frame: the chase on their agents, their clips and cross-fades, the attack
// routine at its cadence and the blows that land, counted per frame after a
// warm-up long enough for the physics' contact buffers to reach their size.
#include <gtest/gtest.h>

#include <cmath>

#include "alloc/counting_new.h"
#include "alloc/frame_tally.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "fixtures/guard_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"

namespace kage {
namespace {

// The hero walks a slow circle: the guards catch him, fight, fall behind and
// run after him again.
constexpr float kHeroCircle = 3.0f;
constexpr float kHeroAngularSpeed = 0.15f;  // radians per second: 0.45 m/s
constexpr int kWarmupFrames = 1800;
constexpr int kCountedFrames = 1200;

// Two kinds of frame count apart and are only reported: switching the hit zones on
// makes their physics state anew, and a sound played goes into the audio
// trace under its source's path.
TEST(GuardFightAllocations, ASteadyFrameOfChasingAndFightingMakesNone) {
  Log::SetQuiet(true);
  test::GuardRig rig;
  constexpr int kHealth = 1 << 30;
  rig.hero->currentHealth = kHealth;  // blows land but never end the fight
  EnemyAI* guards[2] = {};
  for (int k = 0; k < 2; ++k) {
    const float a = 3.1415927f * static_cast<float>(k);
    guards[k] = rig.Spawn({6.0f * std::cos(a), 0, 6.0f * std::sin(a)}, [&](EnemyAI& g) {
      g.isAlwaysTracking = true;
      g.hasWeapon = k == 0;
    });
  }
  double t = 0.0;
  auto frame = [&] {
    t += test::TestWorld::kFrame;
    const float a = static_cast<float>(t) * kHeroAngularSpeed;
    rig.PlaceHero({kHeroCircle * std::cos(a), 0, kHeroCircle * std::sin(a)});
    rig.Frame();
  };
  for (int k = 0; k < kWarmupFrames; ++k) frame();
  AudioTrace::Clear();

  PhysicsSystem* physics = PhysicsSystem::Current();
  ASSERT_TRUE(physics);
  test::FrameTally tally;
  uint64_t colliderSwitches = 0, sounds = 0;
  int attacks = 0, chaseFrames = 0;
  const int healthBefore = rig.hero->currentHealth;
  for (int k = 0; k < kCountedFrames; ++k) {
    const size_t colliders = physics->ColliderCount();
    uint64_t n = 0;
    {
      test::AllocationWindow window;
      frame();
      n = window.count();
    }
    for (const EnemyAI* g : guards) chaseFrames += test::PlayingClip(*g) == "run";
    if (physics->ColliderCount() > colliders) {
      ++attacks;
      colliderSwitches += n;
      continue;
    }
    if (!AudioTrace::Take().empty()) {
      sounds += n;
      continue;
    }
    tally.Add(k, n);
  }
  EXPECT_EQ(tally.total(), 0u) << "frame:allocations" << tally.frames();
  RecordProperty("colliderSwitchAllocations", static_cast<int>(colliderSwitches));
  RecordProperty("soundAllocations", static_cast<int>(sounds));
  // It was a fight: the guards ran after him, swung at their cadence and landed blows.
  EXPECT_GT(chaseFrames, 60);
  EXPECT_GE(attacks, 10);
  EXPECT_LT(rig.hero->currentHealth, healthBefore);
}

}  // namespace
}  // namespace kage
