/*
 * Drives the Animation component with four small clips written as JSON and reads back bone angles,
 * weights, fields and events. The fixture builds a guard with two bones, a flag and a probe whose
 * registered methods note which events fired. It assembles the guard while inactive and then
 * activates it, so a test begins with the idle clip already playing. Time moves in world steps of
 * a sixtieth of a second, from which the expected weights and angles are worked out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/type_registry.h"
#include "engine/render/mesh_renderer.h"
#include "fixtures/test_world.h"

namespace kage {

class AnimationProbe : public Behaviour {
 public:
  AnimationProbe() { SetHooks(kHookNone); }
  std::vector<std::string> heard;
  // Puts the event's argument into the entry, so "arg": 2 is heard as "Hit2" and a lost argument
  // would show.
  void Hit(int power) { heard.push_back("Hit" + std::to_string(power)); }
  void Done() { heard.push_back("Done"); }
  void Step() { heard.push_back("Step"); }
};

// These are the names that the clips' "method" strings use to reach the probe.
KAGE_REGISTER(AnimationProbe, Behaviour) {
  t.Method("Hit", &AnimationProbe::Hit);
  t.Method("Done", &AnimationProbe::Done);
  t.Method("Step", &AnimationProbe::Step);
}

namespace {

using test::TestWorld;

std::shared_ptr<AnimationClip> Clip(const char* text) {
  std::string err;
  auto c = AnimationClip::LoadFromText(text, "test.clip.json", err);
  // Reports a parse error but still returns the null clip, as a function with a result cannot use
  // ASSERT.
  EXPECT_TRUE(c) << err;
  return c;
}

class AnimationPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guard = world.Create("Guard");
    // Inactive while it is being put together: the component starts its clip on being enabled, and
    // the clip must be assigned by then.
    guard->SetActive(false);
    hips = world.Create("hips", guard->transform())->transform();
    arm = world.Create("rightUpperArm", hips)->transform();
    flag = world.Create("Flag", guard->transform());
    flag->AddComponent<MeshRenderer>();
    probe = guard->AddComponent<AnimationProbe>();
    anim = guard->AddComponent<Animation>();
    anim->clip = Clip(R"({"name": "idle", "length": 1, "loop": true, "keys": [{"t": 0, "bones": {"hips": [0, 0, 0]}}],
                          "events": [{"t": 0.5, "method": "Step"}]})");
    anim->clips = {
        anim->clip,
        Clip(R"({"name": "walking", "length": 1, "loop": true, "keys": [{"t": 0, "bones": {"hips": [40, 0, 0]}}]})"),
        Clip(R"({"name": "punch01", "length": 0.5, "keys": [{"t": 0, "bones": {"rightUpperArm": [0, 0, 0]}},
                  {"t": 0.5, "bones": {"rightUpperArm": [-80, 0, 0]}}],
                  "events": [{"t": 0.25, "method": "Hit", "arg": 2}, {"t": 0.5, "method": "Done"}]})"),
        Clip(R"({"name": "Victory", "length": 1, "loop": true, "keys": [{"t": 0, "bones": {"hips": [0, 0, 0]}}],
                  "properties": [{"path": "Flag", "field": "active", "keys": [[0, false], [0.5, true]]},
                                 {"path": "Flag", "component": "MeshRenderer", "field": "size", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]}]})"),
    };
    guard->SetActive(true);
  }

  float HipsPitch() const { return math::ToEuler(hips->localRotation()).x; }
  float ArmPitch() const {
    // A negative pitch can come back as its turn past 180, such as 320 for -40, so it is folded to
    // the signed value. HipsPitch needs no folding, as its clips stay between 0 and 40.
    float a = math::ToEuler(arm->localRotation()).x;
    return a > 180.0f ? a - 360.0f : a;
  }

  TestWorld world;
  GameObject* guard = nullptr;
  Transform* hips = nullptr;
  Transform* arm = nullptr;
  GameObject* flag = nullptr;
  AnimationProbe* probe = nullptr;
  Animation* anim = nullptr;
};

TEST_F(AnimationPlayerTest, PlaysItsClipOnEnable) {
  EXPECT_TRUE(anim->IsPlaying("idle"));
  EXPECT_FALSE(anim->IsPlaying("walking"));
  EXPECT_EQ(anim->GetClipCount(), 4);
  EXPECT_TRUE(anim->GetClip("punch01"));
}

TEST_F(AnimationPlayerTest, CrossFadeBlendsOverItsLengthAndOnlyTheNewClipCountsAsPlaying) {
  world.Step();
  anim->CrossFade("walking");
  EXPECT_TRUE(anim->IsPlaying("walking"));
  EXPECT_FALSE(anim->IsPlaying("idle"));  // fading out
  EXPECT_TRUE(anim->isPlaying());
  // Halfway through the fade both weights are 0.5, which puts the hips at 0.5 * 0 + 0.5 * 40 = 20
  // degrees.
  world.Step(9);  // 0.15 s of the default 0.3 s
  EXPECT_NEAR(anim->GetWeight("walking"), 0.5f, 0.02f);
  EXPECT_NEAR(anim->GetWeight("idle"), 0.5f, 0.02f);
  EXPECT_NEAR(HipsPitch(), 20.0f, 1.0f);
  // The fade takes 18 steps; with the 9 before, this makes 19, one past its end.
  world.Step(10);
  EXPECT_FLOAT_EQ(anim->GetWeight("walking"), 1.0f);
  EXPECT_FLOAT_EQ(anim->GetWeight("idle"), 0.0f);
  EXPECT_NEAR(HipsPitch(), 40.0f, 0.01f);

  // Fading to what already plays does not start it over.
  const float t = anim->GetTime("walking");
  anim->CrossFade("walking");
  world.Step();
  // Walking is about a third of a second into its 1 s loop, so its time cannot have wrapped back
  // within this step.
  EXPECT_GT(anim->GetTime("walking"), t);
}

TEST_F(AnimationPlayerTest, OneShotStopsAtItsEndAndHoldsItsLastFrame) {
  anim->Play("punch01");
  EXPECT_TRUE(anim->IsPlaying("punch01"));
  EXPECT_FALSE(anim->IsPlaying("idle"));
  // Half of the 30 steps that the punch lasts. The arm turns 80 / 30 = 2.7 degrees a step, so the
  // tolerance allows for one step either way.
  world.Step(15);
  EXPECT_NEAR(ArmPitch(), -40.0f, 3.0f);
  world.Step(15);
  EXPECT_FALSE(anim->IsPlaying("punch01"));
  EXPECT_FALSE(anim->isPlaying());
  world.Step(5);
  EXPECT_NEAR(ArmPitch(), -80.0f, 0.01f);
  // Played again, it starts from the top.
  anim->Play("punch01");
  world.Step();
  // One step into the clip. Resuming from the held end would give -80 instead.
  EXPECT_NEAR(ArmPitch(), -80.0f / 30.0f, 0.3f);
}

TEST_F(AnimationPlayerTest, EventsFireOncePerPassIncludingOneAtTheEnd) {
  world.StepSeconds(2.0);
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"Step", "Step"}));
  probe->heard.clear();
  // Idle has just finished its second pass and fades out within 0.1 s, before its event at 0.5
  // could add another "Step".
  anim->CrossFade("punch01", 0.1f);
  world.StepSeconds(1.0);
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"Hit2", "Done"}));
}

TEST_F(AnimationPlayerTest, ClipsDriveFieldsAndActiveFlags) {
  anim->Play("Victory");
  // At 0.1 s the size has gone a tenth of the way from 1 to 3, to 1.2. The active flag does not
  // blend but holds false until its key at 0.5 s. The size has to be driven although the flag is
  // inactive.
  world.Step(6);
  EXPECT_FALSE(flag->activeSelf());
  EXPECT_NEAR(flag->GetComponent<MeshRenderer>()->size.x, 1.2f, 0.02f);
  world.Step(30);
  EXPECT_TRUE(flag->activeSelf());
}

TEST_F(AnimationPlayerTest, UnknownClipIsRefusedWithAWarning) {
  // Empties the log, so that the warning found below comes from these two calls.
  world.TakeLog();
  EXPECT_FALSE(anim->Play("dance"));
  anim->CrossFade("dance");
  EXPECT_TRUE(anim->IsPlaying("idle"));
  EXPECT_TRUE(world.LogContains("no clip \"dance\""));
}

TEST_F(AnimationPlayerTest, RegisteredForScenesAndTheDriver) {
  Value result;
  std::string err;
  ASSERT_TRUE(TypeRegistry::Call(*anim, "CrossFade", {Value::String("walking")}, result, err)) << err;
  ASSERT_TRUE(TypeRegistry::Call(*anim, "IsPlaying", {Value::String("walking")}, result, err)) << err;
  EXPECT_TRUE(result.b);
  // The copy takes over the clips but not the playback: it starts with idle while the original is
  // on walking.
  GameObject* copy = Instantiate(*guard);
  auto* a = copy->GetComponent<Animation>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetClipCount(), 4);
  EXPECT_TRUE(a->IsPlaying("idle"));
}

}  // namespace
}  // namespace kage
