// Coroutine frames: freed blocks come back for the next frame of their size,
// live ones never share, and routines started again reuse what they freed.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/routine_pool.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

TEST(RoutinePool, AFreedBlockServesTheNextFrameOfItsSizeAndLiveOnesStayApart) {
  void* a = routine_pool::Allocate(200);
  void* b = routine_pool::Allocate(200);
  EXPECT_NE(a, b);
  std::memset(a, 1, 200);
  std::memset(b, 2, 200);
  const size_t blocks = routine_pool::BlockCount();
  routine_pool::Free(a, 200);
  void* c = routine_pool::Allocate(230);  // same size class
  EXPECT_EQ(c, a);
  EXPECT_EQ(routine_pool::BlockCount(), blocks);
  EXPECT_EQ(static_cast<unsigned char*>(b)[199], 2);  // b untouched
  void* big = routine_pool::Allocate(1 << 16);        // past the classes: the heap's own
  std::memset(big, 3, 1 << 16);
  EXPECT_EQ(routine_pool::BlockCount(), blocks);
  routine_pool::Free(b, 200);
  routine_pool::Free(c, 230);
  routine_pool::Free(big, 1 << 16);
}

class Host : public Behaviour {};

Routine Counting(int* runs) {
  ++*runs;
  co_await NextFrame{};
  ++*runs;
}

TEST(RoutinePool, RoutinesStartedAgainReuseTheirFrames) {
  test::TestWorld tw;
  auto* host = tw.Create("Host")->AddComponent<Host>();
  int runs = 0;
  host->StartCoroutine(Counting(&runs));
  tw.Step(2);
  const size_t blocks = routine_pool::BlockCount();
  for (int k = 0; k < 3; ++k) {
    host->StartCoroutine(Counting(&runs));
    tw.Step(2);
  }
  EXPECT_EQ(runs, 8);
  EXPECT_EQ(routine_pool::BlockCount(), blocks);
  // Two alive at once each keep their own frame.
  host->StartCoroutine(Counting(&runs));
  host->StartCoroutine(Counting(&runs));
  EXPECT_EQ(runs, 10);
  tw.Step(2);
  EXPECT_EQ(runs, 12);
}

}  // namespace
}  // namespace kage
