// The hero in steady play makes no heap allocation: his moves, routines and
// animation events, counted over a whole pass of his moves after one warm-up
// pass. The projectiles' spawns are not his steady play, so their templates
// are taken away.
#include <gtest/gtest.h>

#include <string>

#include "alloc/counting_new.h"
#include "alloc/training_hero.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

TEST(HeroAllocations, APassOfHisMovesAfterTheFirstMakesNone) {
  test::TrainingHero yard(false);
  ASSERT_TRUE(yard.ready());
  yard.Cycle();
  std::string frames;  // the first frames that allocated, to find the culprit by
  uint64_t total = 0;
  for (int k = 0; k < test::TrainingHero::CycleFrames(); ++k) {
    test::AllocationWindow window;
    yard.Frame();
    total += window.count();
    if (window.count() && frames.size() < 200)
      frames.append(" ").append(std::to_string(k)).append(":").append(std::to_string(window.count()));
  }
  EXPECT_EQ(total, 0u) << "frame:allocations" << frames;
  // The pass did shoot and throw: two arrows and a shuriken gone.
  EXPECT_EQ(yard.hero().maxArrowContains, 3);
  EXPECT_EQ(yard.hero().maxSurrikenContains, 4);
}

}  // namespace
}  // namespace kage
