/*
 * Checks when a coroutine resumes after each kind of wait, and what ends it for good. A routine
 * runs inside StartCoroutine up to its first wait, and later steps of the test world resume it, so
 * progress is read from frame numbers and tick counts. One table covers the waits, another the
 * ways to stop a routine from outside; single tests cover routines that end their own object,
 * awaited children, and starting or stopping one routine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

// Starts a routine from its first Update, so "same frame" is observable.
class RoutineHost : public Behaviour {
 public:
  explicit RoutineHost(std::function<Routine()> make) : make_(std::move(make)) {}
  void Update() override {
    if (!make_) return;
    startFrame = Time::frameCount;
    StartCoroutine(make_());
    make_ = nullptr;
  }
  int64_t startFrame = -1;

 private:
  std::function<Routine()> make_;
};

class Idle : public Behaviour {};

// The wait can be a timed wait, a predicate or another Routine; it is taken by value so that it
// lives in this routine's frame while it is pending. The mark keeps the caller's -1 until the wait
// is over.
template <typename W>
Routine WaitThenMark(W wait, int64_t* resumedAt) {
  co_await std::move(wait);
  *resumedAt = Time::frameCount;
}

// With 0 frames the loop never suspends and the routine ends in the frame it began.
Routine WaitFrames(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

struct WaitCase {
  const char* name;
  float timeScale;
  std::function<Routine(int64_t* resumedAt)> make;
  int64_t framesLater;  // resume frame minus start frame
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineWaitTest : public testing::TestWithParam<WaitCase> {};

// The host starts its routine in frame 1, so a half-second game wait at normal speed marks frame
// 31, and 31 - 1 is the 30 in the table.
TEST_P(RoutineWaitTest, ResumesOnTheExpectedFrame) {
  const WaitCase& c = GetParam();
  test::TestWorld tw;
  Time::timeScale = c.timeScale;
  int64_t resumedAt = -1;
  auto* host = tw.Create("Host")->AddComponent<RoutineHost>([&] { return c.make(&resumedAt); });
  tw.Step(1);
  ASSERT_EQ(host->startFrame, 1);
  if (c.framesLater > 0) {
    EXPECT_EQ(resumedAt, -1) << "resumed in the frame it started";
  }
  // Five frames of slack, so that a slightly late resume shows up as a wrong difference and not as
  // a missing mark.
  tw.Step(static_cast<int>(c.framesLater) + 5);
  EXPECT_EQ(resumedAt - host->startFrame, c.framesLater);
}

// At 60 frames a second: half a second of game time is 30 frames, or 60 at half speed.
INSTANTIATE_TEST_SUITE_P(
    Awaitables, RoutineWaitTest,
    testing::Values(
        WaitCase{"ZeroSeconds", 1.0f, [](int64_t* r) { return WaitThenMark(WaitForSeconds{0.0f}, r); }, 1},
        WaitCase{"ZeroRealSeconds", 1.0f, [](int64_t* r) { return WaitThenMark(WaitForSecondsRealtime{0.0f}, r); }, 1},
        WaitCase{"NextFrame", 1.0f, [](int64_t* r) { return WaitThenMark(NextFrame{}, r); }, 1},
        WaitCase{"GameSeconds", 1.0f, [](int64_t* r) { return WaitThenMark(WaitForSeconds{0.5f}, r); }, 30},
        WaitCase{"GameSecondsAtHalfSpeed", 0.5f, [](int64_t* r) { return WaitThenMark(WaitForSeconds{0.5f}, r); }, 60},
        WaitCase{"RealSecondsAtHalfSpeed", 0.5f,
                 [](int64_t* r) { return WaitThenMark(WaitForSecondsRealtime{0.5f}, r); }, 30},
        WaitCase{"PredicateTrueAtOnce", 1.0f,
                 [](int64_t* r) { return WaitThenMark(WaitUntil{[] { return true; }}, r); }, 1},
        WaitCase{"Predicate", 1.0f,
                 [](int64_t* r) { return WaitThenMark(WaitUntil{[] { return Time::frameCount >= 8; }}, r); }, 7},
        WaitCase{"ChildRoutine", 1.0f, [](int64_t* r) { return WaitThenMark(WaitFrames(4), r); }, 4},
        WaitCase{"ChildThatNeverWaits", 1.0f, [](int64_t* r) { return WaitThenMark(WaitFrames(0), r); }, 0}),
    [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// Real time runs on while game time stands still: 0.1 s is 6 frames, so the real wait ends at
// frame 6. The game wait gets nowhere in 60 frames and needs its 6 frames after the scale returns
// to 1, which makes 66.
TEST(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZero) {
  test::TestWorld tw;
  int64_t game = -1, real = -1;
  auto* b = tw.Create("A")->AddComponent<Idle>();
  Time::timeScale = 0.0f;
  b->StartCoroutine(WaitThenMark(WaitForSeconds{0.1f}, &game));
  b->StartCoroutine(WaitThenMark(WaitForSecondsRealtime{0.1f}, &real));
  tw.Step(60);
  EXPECT_EQ(game, -1);
  EXPECT_EQ(real, 6);
  Time::timeScale = 1.0f;
  tw.Step(6);
  EXPECT_EQ(game, 66);
}

TEST(RoutineTest, AReusedWaitValueWaitsEachTime) {
  test::TestWorld tw;
  std::vector<int64_t> marks;
  auto loop = [](std::vector<int64_t>* out) -> Routine {
    const WaitForSeconds tenth{0.1f};
    for (int i = 0; i < 3; ++i) {
      // One value is awaited three times, and each await must count its own 0.1 s: 6 frames each,
      // giving 6, 12 and 18.
      co_await tenth;
      out->push_back(Time::frameCount);
    }
  };
  tw.Create("A")->AddComponent<Idle>()->StartCoroutine(loop(&marks));
  tw.Step(30);
  EXPECT_EQ(marks, (std::vector<int64_t>{6, 12, 18}));
}

// ---- how routines die --------------------------------------------------------

struct Alive {
  bool* flag;
  // A local in a suspended routine is destroyed with the routine's frame, so a cleared flag shows
  // that the frame is gone.
  ~Alive() { *flag = false; }
};

Routine Forever(bool* alive, int* ticks) {
  *alive = true;
  Alive guard{alive};
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}

struct Scene3 {
  GameObject* parent;
  GameObject* self;
  Idle* owner;
};

struct KillCase {
  const char* name;
  std::function<void(Scene3&)> kill;
  int ticksAfter;  // a destroy waits for the end of the frame, so the routine runs once more
  friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineDeathTest : public testing::TestWithParam<KillCase> {};

TEST_P(RoutineDeathTest, StopsForGoodAndFreesItsFrame) {
  test::TestWorld tw;
  Scene3 s;
  s.parent = tw.Create("Parent");
  s.self = tw.Create("Self", s.parent->transform());
  s.owner = s.self->AddComponent<Idle>();
  bool alive = false;
  int ticks = 0;
  s.owner->StartCoroutine(Forever(&alive, &ticks));
  tw.Step(3);
  ASSERT_TRUE(alive);
  // One tick when the routine started, then one for each of the 3 frames.
  ASSERT_EQ(ticks, 4);

  // The raw pointers in `s` are no use after a destroy; a Ref tests false once its object is gone,
  // so the test revives just what is left.
  Ref<GameObject> parentRef = s.parent, selfRef = s.self;
  GetParam().kill(s);
  tw.Step(1);
  EXPECT_FALSE(alive) << "the routine's frame still exists";
  EXPECT_EQ(ticks, GetParam().ticksAfter);
  EXPECT_EQ(tw.world().RoutineCount(), 0u);

  // Coming back does not bring the routine back.
  if (parentRef) parentRef->SetActive(true);
  if (selfRef) selfRef->SetActive(true);
  tw.Step(3);
  EXPECT_EQ(ticks, GetParam().ticksAfter);
}

INSTANTIATE_TEST_SUITE_P(Ways, RoutineDeathTest,
                         testing::Values(KillCase{"DeactivateObject", [](Scene3& s) { s.self->SetActive(false); }, 4},
                                         KillCase{"DeactivateParent", [](Scene3& s) { s.parent->SetActive(false); }, 4},
                                         KillCase{"DestroyObject", [](Scene3& s) { Destroy(s.self); }, 5},
                                         KillCase{"DestroyParent", [](Scene3& s) { Destroy(s.parent); }, 5},
                                         KillCase{"DestroyOwner", [](Scene3& s) { Destroy(s.owner); }, 5},
                                         KillCase{"StopAllCoroutines", [](Scene3& s) { s.owner->StopAllCoroutines(); },
                                                  4}),
                         [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// A routine's locals may look at its owner as they go; the frame must go first.
struct OwnerCheck {
  // A Ref and not a pointer, so the destructor can ask whether the owner still exists at that
  // moment.
  Ref<Behaviour> owner;
  bool* ownerWasThere;
  ~OwnerCheck() { *ownerWasThere = static_cast<bool>(owner); }
};

Routine HoldOwner(Behaviour* owner, bool* ownerWasThere) {
  OwnerCheck check{owner, ownerWasThere};
  for (;;) co_await NextFrame{};
}

TEST(RoutineTest, AFrameIsDestroyedBeforeItsObject) {
  test::TestWorld tw;
  GameObject* go = tw.Create("A");
  auto* owner = go->AddComponent<Idle>();
  // Starts false, so the test fails both if the owner goes first and if the frame is not destroyed
  // at all.
  bool ownerWasThere = false;
  owner->StartCoroutine(HoldOwner(owner, &ownerWasThere));
  tw.Step(1);
  Destroy(go);
  tw.Step(1);
  EXPECT_TRUE(ownerWasThere);
}

// The parent is suspended inside an endless child, so it can't reach the line after the await;
// switching the object off must free both frames.
TEST(RoutineTest, StopsWhileWaitingOnAChild) {
  test::TestWorld tw;
  GameObject* go = tw.Create("A");
  bool parentAlive = false, childAlive = false;
  int ticks = 0;
  int64_t after = -1;
  auto parent = [](bool* alive, bool* childAlive, int* ticks, int64_t* after) -> Routine {
    *alive = true;
    Alive guard{alive};
    co_await Forever(childAlive, ticks);
    *after = Time::frameCount;
  };
  go->AddComponent<Idle>()->StartCoroutine(parent(&parentAlive, &childAlive, &ticks, &after));
  tw.Step(2);
  ASSERT_TRUE(parentAlive && childAlive);
  go->SetActive(false);
  tw.Step(1);
  EXPECT_FALSE(parentAlive);
  EXPECT_FALSE(childAlive);
  EXPECT_EQ(after, -1);
}

// Switching the object off from inside must not pull the frame away under the running code: the
// count after it still happens, and the stop shows at the next wait.
Routine SwitchOffThenCount(GameObject* go, int* steps) {
  co_await NextFrame{};
  go->SetActive(false);
  ++*steps;
  co_await NextFrame{};
  ++*steps;
}

// A destroy waits for the end of the frame, so this routine still reaches its second wait and is
// gone before that wait ends.
Routine DestroySelfThenCount(GameObject* go, int* steps) {
  co_await NextFrame{};
  Destroy(go);
  ++*steps;
  co_await NextFrame{};
  ++*steps;
}

// Here the object goes inactive while StartCoroutine is still on the stack, before the first wait.
Routine SwitchOffAtOnce(GameObject* go, int* steps) {
  go->SetActive(false);
  ++*steps;
  co_await NextFrame{};
  ++*steps;
}

TEST(RoutineTest, ARoutineMayEndItsOwnObject) {
  using Make = Routine (*)(GameObject*, int*);
  for (Make make : {&SwitchOffThenCount, &DestroySelfThenCount, &SwitchOffAtOnce}) {
    test::TestWorld tw;
    GameObject* go = tw.Create("A");
    int steps = 0;
    go->AddComponent<Idle>()->StartCoroutine(make(go, &steps));
    tw.Step(4);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(tw.world().RoutineCount(), 0u);
  }
}

// The child switches the object off as its last act; the caller must not go on.
Routine SwitchOffAndEnd(GameObject* go) {
  co_await NextFrame{};
  go->SetActive(false);
}

// The end of a child normally hands control back here; `after` stays 0 because the routine was
// stopped before the child finished.
Routine AwaitSwitchOff(GameObject* go, int* after) {
  co_await SwitchOffAndEnd(go);
  ++*after;
}

// Stops the routines while the object stays active, so the check can't rest on the object's state
// alone.
Routine StopOwnerAndEnd(Behaviour* owner) {
  co_await NextFrame{};
  owner->StopAllCoroutines();
}

Routine AwaitStop(Behaviour* owner, int* after) {
  co_await StopOwnerAndEnd(owner);
  ++*after;
}

TEST(RoutineTest, ACallerStoppedByItsChildIsNotResumed) {
  {
    test::TestWorld tw;
    GameObject* go = tw.Create("A");
    int after = 0;
    go->AddComponent<Idle>()->StartCoroutine(AwaitSwitchOff(go, &after));
    tw.Step(3);
    EXPECT_EQ(after, 0);
  }
  {
    test::TestWorld tw;
    auto* owner = tw.Create("A")->AddComponent<Idle>();
    int after = 0;
    owner->StartCoroutine(AwaitStop(owner, &after));
    tw.Step(3);
    EXPECT_EQ(after, 0);
  }
}

TEST(RoutineTest, StartCoroutineRunsToTheFirstWaitAndRefusesInactiveObjects) {
  test::TestWorld tw;
  GameObject* go = tw.Create("A");
  auto* b = go->AddComponent<Idle>();
  int64_t mark = -1;
  auto immediate = [](int64_t* m) -> Routine {
    *m = Time::frameCount;
    co_return;
  };
  tw.Step(2);
  b->StartCoroutine(immediate(&mark));
  EXPECT_EQ(mark, 2);

  go->SetActive(false);
  mark = -1;
  // Making a Routine runs none of its body; StartCoroutine does that, and for an inactive object
  // it returns 0 and leaves the mark at -1.
  EXPECT_EQ(b->StartCoroutine(immediate(&mark)), 0u);
  EXPECT_EQ(mark, -1);
  EXPECT_TRUE(tw.LogContains("routine not started"));
}

TEST(RoutineTest, StopCoroutineStopsOnlyThatOne) {
  test::TestWorld tw;
  auto* b = tw.Create("A")->AddComponent<Idle>();
  bool aliveA = false, aliveB = false;
  int ticksA = 0, ticksB = 0;
  uint64_t a = b->StartCoroutine(Forever(&aliveA, &ticksA));
  b->StartCoroutine(Forever(&aliveB, &ticksB));
  tw.Step(1);
  // A has ticked at its start and in one frame, so it stays at 2; B goes on for two more frames
  // and reaches 4.
  b->StopCoroutine(a);
  tw.Step(2);
  EXPECT_FALSE(aliveA);
  EXPECT_TRUE(aliveB);
  EXPECT_EQ(ticksA, 2);
  EXPECT_EQ(ticksB, 4);
}

}  // namespace
}  // namespace kage
