// Steady play makes no heap allocation: level 0 headless, the hero walking,
// counted on the frame's thread over a window of frames. This binary has its
// own counting operator new, so the count sees every allocation of a frame.
#include <gtest/gtest.h>

#include "alloc/counting_new.h"
#include "fixtures/steady_play.h"

namespace kage {
namespace {

TEST(SteadyFrameAllocations, AHeadlessFrameOfLevel0MakesNone) {
  test::SteadyPlay play(false);
  ASSERT_EQ(play.error(), "");
  test::AllocationWindow window;
  for (int k = 0; k < 120; ++k) play.Frame();
  EXPECT_EQ(window.count(), 0u);
}

}  // namespace
}  // namespace kage
