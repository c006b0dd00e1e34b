/*
 * Checks how the world cuts frame time into fixed steps, and what Time and Input report inside
 * FixedUpdate and Update. Clocks records what each hook sees; the tests step a TestWorld with
 * chosen frame lengths and compare the records with values worked out by hand. A button press
 * follows a different rule in each hook: Update sees it in the frame it happened, while a fixed
 * step may first see it some frames later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

// Counts fixed steps and remembers the clocks each hook saw.
class Clocks : public Behaviour {
 public:
  // Time::deltaTime depends on the hook that reads it: the fixed step here, the scaled and clamped
  // frame time in Update.
  void FixedUpdate() override {
    ++fixedSteps;
    fixedDelta.push_back(Time::deltaTime);
    fixedSawJump.push_back(Input::GetButtonDown("Jump"));
  }
  void Update() override {
    frameDelta.push_back(Time::deltaTime);
    updateSawJump.push_back(Input::GetButtonDown("Jump"));
  }
  int fixedSteps = 0;
  std::vector<float> fixedDelta, frameDelta;
  std::vector<bool> fixedSawJump, updateSawJump;
};

struct StepCase {
  const char* name;
  double dt;
  float timeScale;
  int frames;
  int fixedSteps;
  float deltaTime;  // Time::deltaTime in Update
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class FixedStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(FixedStepTest, CountsFixedStepsOfGameTime) {
  const StepCase& c = GetParam();
  test::TestWorld tw;
  auto* clocks = tw.Create("Clocks")->AddComponent<Clocks>();
  Time::timeScale = c.timeScale;
  std::vector<int64_t> perFrame;
  for (int i = 0; i < c.frames; ++i) {
    tw.Step(1, c.dt);
    perFrame.push_back(tw.world().FixedStepsLastFrame());
  }
  EXPECT_EQ(std::accumulate(perFrame.begin(), perFrame.end(), int64_t{0}), c.fixedSteps);
  EXPECT_EQ(clocks->fixedSteps, c.fixedSteps);
  for (float d : clocks->fixedDelta) EXPECT_FLOAT_EQ(d, Time::kFixedDeltaTime);
  ASSERT_EQ(clocks->frameDelta.size(), static_cast<size_t>(c.frames));
  EXPECT_NEAR(clocks->frameDelta.back(), c.deltaTime, 1e-6f);
  // The clocks treat dt differently. For ten frames of 0.5 s, the unscaled delta is clamped to
  // 0.1, real time still adds up to 5 s, and game time reaches 1 s.
  EXPECT_NEAR(Time::unscaledDeltaTime, std::min(c.dt, 0.1), 1e-6);
  EXPECT_NEAR(Time::realtimeSinceStartup, c.dt * c.frames, 1e-6);
  EXPECT_NEAR(Time::timeAsDouble, c.deltaTime * c.frames, 1e-5);
}

// A fixed step is 0.02 s, so the step count is game time divided by that: 60 frames of 1/60 s make
// 1 s and 50 steps, half speed gives 25, and ten frames clamped to 0.1 s give 50 again.
INSTANTIATE_TEST_SUITE_P(Frames, FixedStepTest,
                         testing::Values(StepCase{"Sixty", 1.0 / 60, 1.0f, 60, 50, 1.0f / 60},
                                         StepCase{"SixtyAtHalfSpeed", 1.0 / 60, 0.5f, 60, 25, 0.5f / 60},
                                         StepCase{"Paused", 1.0 / 60, 0.0f, 60, 0, 0.0f},
                                         StepCase{"LongFramesAreClamped", 0.5, 1.0f, 10, 50, 0.1f},
                                         StepCase{"HundredHertz", 0.01, 1.0f, 10, 5, 0.01f}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

InputEvent Press(const char* button) { return {InputEvent::Kind::ButtonDown, button, 0, 0, kSourceScreen}; }
InputEvent Release(const char* button) { return {InputEvent::Kind::ButtonUp, button, 0, 0, kSourceScreen}; }

TEST(FrameInputTest, APressReachesOnlyTheFirstFixedStepAfterIt) {
  test::TestWorld tw;
  auto* clocks = tw.Create("Clocks")->AddComponent<Clocks>();
  tw.input().Queue(Press("Jump"));
  tw.Step(1, 0.05);  // two fixed steps, 0.01 s left over
  tw.Step(1, 0.05);  // three
  // The button is never released, yet only the first of the five steps reports it as going down.
  EXPECT_EQ(clocks->fixedSawJump, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(clocks->updateSawJump, (std::vector<bool>{true, false}));
}

TEST(FrameInputTest, APressInAFrameWithoutAFixedStepWaitsForTheNextStep) {
  test::TestWorld tw;
  auto* clocks = tw.Create("Clocks")->AddComponent<Clocks>();
  tw.input().Queue(Press("Jump"));
  tw.Step(1, 0.005);  // a quarter step: no FixedUpdate this frame
  tw.input().Queue(Release("Jump"));
  tw.Step(1, 0.005);  // let go before any step ran
  ASSERT_EQ(clocks->fixedSteps, 0);
  // 0.01 s is already saved up, so these frames bring it to 0.02, 0.03 and 0.04 s. Steps run in
  // the first and third, and the first still gets the press despite the release.
  tw.Step(3, 0.01);
  EXPECT_EQ(clocks->fixedSawJump, (std::vector<bool>{true, false}));
  // Update keeps its own meaning: pressed in the frame it went down.
  EXPECT_EQ(clocks->updateSawJump, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_FALSE(Input::GetButton("Jump"));
}

// One-frame taps at display rates above and below the 50 Hz step, at least a
// step apart: every tap reaches exactly one FixedUpdate.
TEST(FrameInputTest, EveryOneFrameTapReachesOneFixedStepAtAnyFrameRate) {
  for (double fps : {30.0, 60.0, 144.0}) {
    test::TestWorld tw;
    auto* clocks = tw.Create("Clocks")->AddComponent<Clocks>();
    for (int tap = 0; tap < 30; ++tap) {
      tw.input().Queue(Press("Jump"));
      tw.Step(1, 1.0 / fps);
      tw.input().Queue(Release("Jump"));
      // A whole tap cycle is 3 to 5 frames. Even at 144 fps three frames last about 20.8 ms,
      // longer than one 20 ms step.
      tw.Step(2 + tap % 3, 1.0 / fps);  // uneven gaps, so taps land all through the step
    }
    // Gives the last tap time to reach a fixed step before the count.
    tw.Step(10, 1.0 / fps);
    const auto seen = std::count(clocks->fixedSawJump.begin(), clocks->fixedSawJump.end(), true);
    EXPECT_EQ(seen, 30) << fps << " fps";
  }
}

}  // namespace
}  // namespace kage
