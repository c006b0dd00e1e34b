// Starting a routine in steady play does not touch the heap: its frame and its
// record come back from the first run, waits, nested routines and all.
#include <gtest/gtest.h>

#include "alloc/counting_new.h"
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

class Host : public Behaviour {};

Routine Inner(int* steps) {
  co_await NextFrame{};
  ++*steps;
}

Routine Outer(float seconds, int* steps) {
  co_await WaitForSeconds{seconds};
  ++*steps;
  co_await Inner(steps);
  co_await NextFrame{};
  ++*steps;
}

TEST(RoutineAllocations, StartingAndFinishingARoutineAgainMakesNone) {
  test::TestWorld tw;
  auto* host = tw.Create("Host")->AddComponent<Host>();
  tw.Step(2);
  int steps = 0;
  auto run = [&] {
    host->StartCoroutine(Outer(0.1f, &steps));
    tw.Step(12);
  };
  run();
  ASSERT_EQ(steps, 3);
  ASSERT_EQ(tw.world().RoutineCount(), 0u);

  test::AllocationWindow window;
  run();
  EXPECT_EQ(window.count(), 0u);
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(tw.world().RoutineCount(), 0u);
}

}  // namespace
}  // namespace kage
