/*
 * Runs an Animator on a small bone hierarchy and checks what it does with states, parameters, root
 * motion, layers and clip events. The fixture loads a controller from JSON text; a test then sets
 * parameters, steps the world and reads back state info, bone angles or what the probe heard.
 * Parameters are mostly acted on in the next step, so set, step, check is the usual order, while
 * Play and CrossFade show at once. Frames last 1/60 s, which the expected frame counts and
 * tolerances rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {

// Hears what the animator hands its object's behaviours.
class AnimatorProbe : public Behaviour {
 public:
  // The probe asks for no hooks of its own; what it records comes from the animator's calls to
  // OnAnimatorMove and FootStep.
  AnimatorProbe() { SetHooks(kHookNone); }
  std::vector<float> steps;  // arguments of the FootStep event
  int moves = 0;
  Vec3 lastDelta{0.0f};
  bool handleRootMotion = false;
  void FootStep(float foot) { steps.push_back(foot); }
  void OnAnimatorMove() override {
    ++moves;
    auto* a = GetComponent<Animator>();
    lastDelta = a->deltaPosition();
    if (handleRootMotion) a->SetRootMotionHandled();
  }
};

// The clip event in the controller text names its method as a string, so FootStep has to be
// registered under that same name to be reachable.
KAGE_REGISTER(AnimatorProbe, Behaviour) { t.Method("FootStep", &AnimatorProbe::FootStep); }

namespace {

using test::TestWorld;

// Walk (1.5 m/s) and run (5 m/s) blended by Speed; a jump that lands by exit
// time; a hit from any state; a second layer that bends the left foot.
constexpr const char* kController = R"({
  "parameters": {"Speed": "float", "Jump": "bool", "Hit": "trigger", "Mode": {"type": "int", "default": 1},
                 "Rate": {"type": "float", "default": 1}},
  "layers": [
    {
      "name": "Base",
      "states": [
        {"name": "Idle", "tag": "Calm", "clip": {"length": 1, "loop": true,
          "keys": [{"t": 0, "bones": {"hips": [0, 0, 0]}}, {"t": 0.5, "bones": {"hips": [0, 20, 0]}}, {"t": 1, "bones": {"hips": [0, 0, 0]}}],
          "events": [{"t": 0.25, "method": "FootStep", "arg": 1}]}},
        {"name": "Move", "tag": "MoveTree", "blend1d": {"parameter": "Speed", "motions": [
          {"at": 0.5, "clip": {"name": "walk", "length": 1, "loop": true, "keys": [{"t": 0, "bones": {"hips": [10, 0, 0]}}],
                               "rootMotion": {"velocity": [0, 0, 1.5]}}},
          {"at": 1, "clip": {"name": "run", "length": 0.5, "loop": true, "keys": [{"t": 0, "bones": {"hips": [30, 0, 0]}}],
                             "rootMotion": {"velocity": [0, 0, 5]}}}]}},
        {"name": "Air.Jump", "tag": "Jump", "speedParameter": "Rate", "clip": {"length": 0.5, "keys": [{"t": 0, "bones": {"hips": [0, 0, 40]}}]}},
        {"name": "Air.Land", "tag": "Land", "clip": {"length": 0.4, "keys": [{"t": 0, "bones": {"hips": [0, 0, -40]}}]}},
        {"name": "Hurt", "clip": {"length": 0.5, "keys": [{"t": 0, "bones": {"hips": [-20, 0, 0]}}]}},
        {"name": "Pick.One", "clip": {"length": 0.5, "keys": [{"t": 0, "bones": {"hips": [5, 0, 0]}}]}},
        {"name": "Pick.Two", "clip": {"length": 0.5, "keys": [{"t": 0, "bones": {"hips": [6, 0, 0]}}]}}
      ],
      "subMachines": {"Pick": {"entry": "Two"}},
      "transitions": [
        {"from": "Idle", "to": "Move", "conditions": ["Speed > 0.1"], "duration": 0.2},
        {"from": "Move", "to": "Idle", "conditions": ["Speed < 0.1"], "duration": 0.2},
        {"from": ["Idle", "Move"], "to": "Air", "conditions": ["Jump"], "duration": 0},
        {"from": "Air.Jump", "to": "Air.Land", "exitTime": 1, "duration": 0.1},
        {"from": "Air.Land", "to": "exit", "exitTime": 0.9, "duration": 0},
        {"from": "any", "to": "Hurt", "conditions": ["Hit"], "duration": 0.1},
        {"from": "Hurt", "to": "Idle", "exitTime": 1, "duration": 0},
        {"from": "Idle", "to": "Pick", "conditions": ["Mode == 3"], "duration": 0},
        {"from": "Pick.Two", "to": "Idle", "conditions": ["Mode != 3"], "duration": 0}
      ]
    },
    {
      "name": "Feet", "weight": 0, "ikPass": true,
      "states": [{"name": "Pose", "clip": {"keys": [{"t": 0, "bones": {"leftFoot": [30, 0, 0]}}]}}]
    }
  ]
})";

// Shares no state, layer or parameter name with the controller above and has one layer instead of
// two, so anything left over after a swap shows up.
constexpr const char* kOther = R"({
  "parameters": {"Depth": {"type": "float", "default": 2}},
  "layers": [{"name": "Swim", "states": [{"name": "Float", "tag": "Water", "clip": {"length": 2, "loop": true,
    "keys": [{"t": 0, "bones": {"hips": [0, 0, 0]}}]}}]}]
})";

// Reports a failure with EXPECT because a gtest ASSERT returns without a value and cannot be used
// in a function that returns one. On bad text the result is null.
std::shared_ptr<AnimatorController> Load(const char* text) {
  std::string err;
  auto c = AnimatorController::LoadFromText(text, "test.controller.json", err);
  EXPECT_TRUE(c) << err;
  return c;
}

// Each test gets a fresh world with a hero, two bones and the controller above, not yet stepped.
// The bones bear the names used in the clips, "hips" and "leftFoot", since the clips address them
// by name. The raw pointers refer to objects created in the world and are of use only while it
// lives.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hero = world.Create("Hero");
    hips = world.Create("hips", hero->transform())->transform();
    foot = world.Create("leftFoot", hips)->transform();
    probe = hero->AddComponent<AnimatorProbe>();
    animator = hero->AddComponent<Animator>();
    animator->SetController(Load(kController));
  }

  // Euler angles may come back as 0 to 360, so the upper half is folded to negative values: 340
  // becomes -20. That allows a comparison with the signed angles in the clips.
  float HipsAngle(int axis) const {
    float a = math::ToEuler(hips->localRotation())[axis];
    return a > 180.0f ? a - 360.0f : a;
  }

  // Steps until the predicate holds; the number of frames it took, or -1.
  template <typename F>
  int StepUntil(F&& f, int max = 600) {
    // The world steps before the predicate is asked, so a condition that already holds still costs
    // one frame and returns 1, never 0. Under the default limit of 600 frames a wait ends after 10
    // s of play.
    for (int i = 1; i <= max; ++i) {
      world.Step();
      if (f()) return i;
    }
    return -1;
  }

  // Returns a copy for layer 0. A stored result is a snapshot and does not follow later steps, so
  // the tests call this again after stepping.
  AnimatorStateInfo Current() const { return animator->GetCurrentAnimatorStateInfo(0); }

  TestWorld world;
  GameObject* hero = nullptr;
  Transform* hips = nullptr;
  Transform* foot = nullptr;
  AnimatorProbe* probe = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInEntryStateAndAnswersNamesAndTags) {
  world.Step();
  const AnimatorStateInfo s = Current();
  // The short name and the name with its layer in front both match; the layer alone, another case
  // or an empty name does not.
  for (const char* name : {"Idle", "Base.Idle"}) EXPECT_TRUE(s.IsName(name)) << name;
  for (const char* name : {"Move", "Base", "idle", ""}) EXPECT_FALSE(s.IsName(name)) << name;
  EXPECT_TRUE(s.IsTag("Calm"));
  EXPECT_FALSE(s.IsTag("MoveTree"));
  EXPECT_FLOAT_EQ(s.length, 1.0f);
  EXPECT_EQ(animator->layerCount(), 2);
  EXPECT_EQ(animator->GetLayerName(1), "Feet");
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ConditionStartsACrossFadeThatEndsAfterItsDuration) {
  world.Step();
  animator->SetFloat("Speed", 1.0f);
  world.Step();
  ASSERT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Move"));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsTag("MoveTree"));
  // 0.2 s of fade at 60 frames per second.
  const int frames = StepUntil([&] { return !animator->IsInTransition(0); });
  // 0.2 s times 60 is 12 frames. One frame either way is allowed, because the step that started
  // the fade may or may not count towards it.
  EXPECT_NEAR(frames, 12, 1);
  EXPECT_TRUE(Current().IsName("Move"));
  EXPECT_FALSE(animator->GetNextAnimatorStateInfo(0).IsName("Move"));
  // Speed 1 is the run motion's own place in the blend, so the hips show its 30 degrees with
  // nothing of walk's 10.
  EXPECT_NEAR(HipsAngle(0), 30.0f, 0.01f);  // all run
}

TEST_F(AnimatorTest, SubMachinePathsEntryAndExit) {
  // The transition leads to "Air", a sub-machine rather than a state. No entry is given for it, so
  // its first listed state, Air.Jump, is entered.
  animator->SetBool("Jump", true);
  world.Step(2);
  const AnimatorStateInfo s = Current();
  for (const char* name : {"Jump", "Air.Jump", "Base.Air.Jump"}) EXPECT_TRUE(s.IsName(name)) << name;
  EXPECT_TRUE(s.IsTag("Jump"));
  // Left on, the flag would send Idle straight back into the air after the landing.
  animator->SetBool("Jump", false);
  // Jump lasts 0.5 s and leaves at exit time 1 into Land, which leaves by "exit" for the entry state.
  EXPECT_GT(StepUntil([&] { return Current().IsName("Air.Land"); }), 0);
  EXPECT_GT(StepUntil([&] { return Current().IsName("Idle"); }), 0);

  // "Pick" names Two as its entry although One is listed first, so this tells a declared entry
  // from the default one.
  animator->SetInteger("Mode", 3);
  world.Step();
  EXPECT_TRUE(Current().IsName("Pick.Two"));  // the sub-machine's own entry
  animator->SetInteger("Mode", 1);
  world.Step();
  EXPECT_TRUE(Current().IsName("Idle"));
}

TEST_F(AnimatorTest, ExitTimeFiresOnTheFrameNormalisedTimeReachesIt) {
  animator->SetBool("Jump", true);
  world.Step();
  animator->SetBool("Jump", false);
  ASSERT_TRUE(Current().IsName("Air.Jump"));
  float before = Current().normalizedTime;
  // Keeps the time from the frame before the fade begins. The limit of 2 stops the loop if the
  // exit never fires, since normalised time keeps growing past 1.
  while (!animator->IsInTransition(0)) {
    before = Current().normalizedTime;
    world.Step();
    ASSERT_LT(before, 2.0f);
  }
  // The two checks enclose the moment: one frame earlier the jump was still short of 1, and on the
  // frame the fade began it had reached it. An exit that fired early or a frame late fails one of
  // them.
  EXPECT_LT(before, 1.0f);
  EXPECT_GE(Current().normalizedTime, 1.0f);
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Land"));
}

TEST_F(AnimatorTest, NormalisedTimeKeepsCountingPastOne) {
  world.StepSeconds(2.5);
  EXPECT_NEAR(Current().normalizedTime, 2.5f, 0.02f);
  // Speed scales it; a speed parameter scales its state.
  animator->speed = 2.0f;
  // Half a second at double speed is one full pass of the 1 s clip, so 2.5 becomes 3.5.
  world.StepSeconds(0.5);
  EXPECT_NEAR(Current().normalizedTime, 3.5f, 0.02f);
  animator->speed = 1.0f;
  animator->SetFloat("Rate", 0.5f);
  animator->SetBool("Jump", true);
  // This step enters the jump; the half second after it is what gets measured. At rate 0.5 it
  // advances the 0.5 s clip by 0.5 * 0.5 / 0.5 = 0.5 passes, and the tolerance covers one frame
  // more.
  world.Step();
  world.StepSeconds(0.5);
  EXPECT_NEAR(Current().normalizedTime, 0.5f, 0.04f);
}

TEST_F(AnimatorTest, TriggerIsConsumedOnlyByTheTransitionThatUsesIt) {
  world.Step();
  animator->SetTrigger("Hit");
  // A trigger can be read like a bool, which lets the test see whether it is still pending without
  // using it up.
  EXPECT_TRUE(animator->GetBool("Hit"));
  world.Step();
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Hurt"));
  EXPECT_FALSE(animator->GetBool("Hit"));
  StepUntil([&] { return Current().IsName("Hurt"); });
  // Set while Hurt plays: no transition may use it yet, so it waits.
  animator->SetTrigger("Hit");
  StepUntil([&] { return Current().IsName("Idle"); });
  // Hurt has left for Idle by exit time, without spending the trigger. It is still set on the
  // frame Idle becomes current, and the any-state transition takes it on the next.
  EXPECT_TRUE(animator->GetBool("Hit"));
  world.Step();
  EXPECT_FALSE(animator->GetBool("Hit"));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Hurt"));
  StepUntil([&] { return !animator->IsInTransition(0); });
  EXPECT_TRUE(Current().IsName("Hurt"));
  // Reset before any update: nothing happens.
  StepUntil([&] { return Current().IsName("Idle"); });
  animator->SetTrigger("Hit");
  animator->ResetTrigger("Hit");
  world.Step(5);
  EXPECT_TRUE(Current().IsName("Idle"));
}

TEST_F(AnimatorTest, DampedFloatApproachesLikeASpring) {
  float last = 0.0f;
  // No world step here: each call moves the value by its own time step of 0.02 s, so 50 calls make
  // 1 s, well beyond the damping time of 0.15 s. The value must rise each time and never
  // overshoot.
  for (int i = 0; i < 50; ++i) {
    animator->SetFloat("Speed", 1.0f, 0.15f, 0.02f);
    const float v = animator->GetFloat("Speed");
    EXPECT_GT(v, last);
    EXPECT_LE(v, 1.0f);
    if (i == 0) {
      // The first move has to be gentle, as for a spring starting at rest. Plain exponential
      // smoothing would already give 1 - e^(-0.02 / 0.15), about 0.12, and fail.
      EXPECT_LT(v, 0.1f);
    }
    last = v;
  }
  EXPECT_GT(last, 0.98f);
  // A time step far longer than the damping gets there at once (the hero feeds 100 steps' worth).
  animator->SetFloat("Speed", -1.0f, 0.15f, 2.0f);
  EXPECT_NEAR(animator->GetFloat("Speed"), -1.0f, 0.02f);
  // With no damping time the value is set outright, and the speed built up by the calls before
  // must not carry it further.
  animator->SetFloat("Speed", 0.25f, 0.0f, 0.02f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
}

TEST_F(AnimatorTest, UnknownParameterIsLoggedOnceAndIgnored) {
  // Empties the log so that only messages from the calls below are counted.
  world.TakeLog();
  for (int i = 0; i < 3; ++i) {
    animator->SetFloat("Nope", 1.0f);
    animator->SetBool("Speed", true);  // wrong kind
  }
  EXPECT_FLOAT_EQ(animator->GetFloat("Nope"), 0.0f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
  int nope = 0, kind = 0;
  for (const auto& l : world.TakeLog()) {
    // Each comparison adds 0 or 1 per line, so the sums are numbers of log lines. Three attempts
    // at each mistake must leave one line.
    nope += l.text.find("\"Nope\"") != std::string::npos;
    kind += l.text.find("\"Speed\" is not a bool") != std::string::npos;
  }
  EXPECT_EQ(nope, 1);
  EXPECT_EQ(kind, 1);
}

TEST_F(AnimatorTest, ControllerSwapResetsStatesAndParameters) {
  animator->SetFloat("Speed", 1.0f);
  animator->SetInteger("Mode", 2);
  world.StepSeconds(0.5);
  ASSERT_TRUE(Current().IsName("Move"));
  // Keeps the first controller alive through the swap, so that the very same object can be put
  // back later.
  auto base = animator->controller();
  animator->SetController(base);  // the one running: nothing changes
  EXPECT_TRUE(Current().IsName("Move"));
  EXPECT_EQ(animator->GetInteger("Mode"), 2);
  animator->SetController(Load(kOther));
  // The layer count follows the new controller at once, before any step.
  EXPECT_EQ(animator->layerCount(), 1);
  world.Step();
  EXPECT_TRUE(Current().IsName("Float"));
  EXPECT_TRUE(Current().IsTag("Water"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Depth"), 2.0f);
  animator->SetController(base);
  world.Step();
  // Coming back to the same controller is a fresh start: Speed falls from 1 to 0 and Mode from 2
  // to its default of 1, so no values are remembered per controller.
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
  EXPECT_EQ(animator->GetInteger("Mode"), 1);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectAlongItsFacing) {
  animator->applyRootMotion = true;
  hero->transform()->SetRotation(math::Euler(0, 90, 0));  // facing +X
  animator->SetFloat("Speed", 0.5f);                      // walk only: 1.5 m/s
  // Lets the 0.2 s fade out of Idle finish first. Idle has no root motion, so measuring during the
  // fade would give less than 1.5 m/s.
  world.StepSeconds(0.5);
  ASSERT_FALSE(animator->IsInTransition(0));
  Vec3 start = hero->transform()->position();
  world.StepSeconds(1.0);
  Vec3 moved = hero->transform()->position() - start;
  EXPECT_NEAR(moved.x, 1.5f, 0.03f);
  EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
  // One frame's share: 1.5 m/s over 1/60 s is 0.025 m.
  EXPECT_NEAR(glm::length(probe->lastDelta), 1.5f / 60.0f, 1e-3f);
  EXPECT_NEAR(glm::length(animator->velocity()), 1.5f, 0.01f);

  // Half way between walk (1 s a pass) and run (0.5 s): the tree runs at the mean
  // pass length, 0.75 s, so (1.5 * 1 + 5 * 0.5) / 2 m per 0.75 s.
  animator->SetFloat("Speed", 0.75f);
  start = hero->transform()->position();
  world.StepSeconds(1.0);
  EXPECT_NEAR(hero->transform()->position().x - start.x, 2.667f, 0.05f);

  // A behaviour that takes the motion itself leaves the Transform alone but still hears it.
  probe->handleRootMotion = true;
  start = hero->transform()->position();
  const int moves = probe->moves;
  world.Step(10);
  EXPECT_EQ(probe->moves, moves + 10);
  EXPECT_GT(glm::length(probe->lastDelta), 0.0f);
  // Exact equality is meant: once the probe reports the motion as handled, the animator must not
  // write the position at all.
  EXPECT_EQ(hero->transform()->position(), start);
}

TEST_F(AnimatorTest, LayerWeightBlendsItsBonesAndIsClamped) {
  world.Step();
  auto footPitch = [&] { return math::ToEuler(foot->localRotation()).x; };
  EXPECT_NEAR(footPitch(), 0.0f, 1e-3f);
  // The foot is moved only by the second layer, which starts at weight 0. Half weight turns it by
  // half of the clip's 30 degrees, which is 15.
  animator->SetLayerWeight(1, 0.5f);
  world.Step();
  EXPECT_NEAR(footPitch(), 15.0f, 0.05f);
  animator->SetLayerWeight(1, 3.0f);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);
  world.Step();
  EXPECT_NEAR(footPitch(), 30.0f, 0.05f);
  animator->SetLayerWeight(1, -1.0f);
  world.Step();
  EXPECT_NEAR(footPitch(), 0.0f, 1e-3f);
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPass) {
  // The event sits at 0.25 of a 1 s loop, so 3.1 s passes it at 0.25, 1.25 and 2.25; the next is
  // due at 3.25.
  world.StepSeconds(3.1);
  ASSERT_EQ(probe->steps.size(), 3u);
  EXPECT_FLOAT_EQ(probe->steps[0], 1.0f);
  // A frame long enough to wrap the loop twice still fires each pass once.
  world.Step(1, 2.0);
  // The clamped step ends at 3.2 s, just short of the next event.
  EXPECT_EQ(probe->steps.size(), 3u);  // the frame clamp keeps a step to 0.1 s
  // Stepping the animator directly gets round the world's clamp. It goes from 3.2 to 5.2 s and
  // crosses 3.25 and 4.25, which makes two more calls.
  animator->Step(2.0f);
  EXPECT_EQ(probe->steps.size(), 5u);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsAndRestartsFromEntry) {
  animator->SetFloat("Speed", 1.0f);
  world.StepSeconds(0.5);
  ASSERT_TRUE(Current().IsName("Move"));
  animator->SetEnabled(false);
  // While the animator is off its state can still be read but must not advance.
  const float t = Current().normalizedTime;
  world.Step(10);
  EXPECT_FLOAT_EQ(Current().normalizedTime, t);
  animator->SetFloat("Speed", 0.0f);
  animator->SetEnabled(true);
  world.Step();
  // One frame is enough to tell a restart from a resume. Had Move carried on, Speed 0 would only
  // have begun a 0.2 s fade, with Move still the current state.
  EXPECT_TRUE(Current().IsName("Idle"));
}

TEST_F(AnimatorTest, PlayAndCrossFadeByName) {
  world.Step();
  animator->CrossFade("Hurt", 0.1f);
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Hurt"));
  // Play drops the running fade and starts the state at the given normalised time, here half way
  // through, without waiting for a step.
  animator->Play("Air.Land", 0, 0.5f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(Current().IsName("Land"));
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, RegisteredForTheAutomationDriver) {
  Value result;
  std::string err;
  // Everything here goes by text names and generic values, the way a driver without the C++ type
  // would do it. The state is reported as "Air.Jump", with its sub-machine but without the layer.
  ASSERT_TRUE(TypeRegistry::Call(*animator, "SetBool", {Value::String("Jump"), Value::Bool(true)}, result, err)) << err;
  world.Step();
  ASSERT_TRUE(TypeRegistry::GetField(*animator, "currentState", result, err)) << err;
  EXPECT_EQ(result.s, "Air.Jump");
  ASSERT_TRUE(TypeRegistry::SetField(*animator, "enabled", Value::Bool(false), err)) << err;
  EXPECT_FALSE(animator->IsEnabled());
}

}  // namespace
}  // namespace kage
