// The hero in steady play makes no heap allocation: his moves, routines and
// animation events, counted over a whole pass of his moves after one warm-up
// pass. The projectiles' spawns are not his steady play, so their templates
// are taken away.
#include <gtest/gtest.h>

#include "alloc/counting_new.h"
#include "alloc/frame_tally.h"
#include "alloc/training_hero.h"
#include "engine/physics/physics_system.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

// Switching a collider on (the hit zones and the sword, per swing) makes its
// physics state anew; those frames are counted apart and only reported.
TEST(HeroAllocations, APassOfHisMovesAfterTheFirstMakesNone) {
  test::TrainingHero yard(false);
  ASSERT_TRUE(yard.ready());
  PhysicsSystem* physics = PhysicsSystem::Current();
  ASSERT_TRUE(physics);
  yard.Cycle();
  test::FrameTally tally;
  uint64_t colliderSwitches = 0;
  for (int k = 0; k < test::TrainingHero::CycleFrames(); ++k) {
    const size_t colliders = physics->ColliderCount();
    test::AllocationWindow window;
    yard.Frame();
    const uint64_t n = window.count();
    if (physics->ColliderCount() > colliders) {
      colliderSwitches += n;
      continue;
    }
    tally.Add(k, n);
  }
  EXPECT_EQ(tally.total(), 0u) << "frame:allocations" << tally.frames();
  RecordProperty("colliderSwitchAllocations", static_cast<int>(colliderSwitches));
  // The pass did shoot and throw: two arrows and a shuriken gone.
  EXPECT_EQ(yard.hero().maxArrowContains, 3);
  EXPECT_EQ(yard.hero().maxSurrikenContains, 4);
}

}  // namespace
}  // namespace kage
