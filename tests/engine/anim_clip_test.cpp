/*
 * Loads animation clips and controllers from JSON text and checks the data they become. Poses and
 * keys are expanded into one track per bone, and the sampling methods then read rotations,
 * positions, root motion or properties at a time in seconds. Bad text must give no object and an
 * error that starts with the file name and points at the field. A last test loads each clip and
 * controller file under the shipped anim folder through the asset system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

// The path given here does double duty: the clip takes its name "test" from it, and error messages
// start with it. A clip that fails to load is reported and comes back null, so callers check it
// before use.
std::shared_ptr<AnimationClip> Clip(const std::string& text) {
  std::string err;
  auto c = AnimationClip::LoadFromText(text, "anim/test.clip.json", err);
  EXPECT_TRUE(c) << err;
  return c;
}

// Returns a pointer into the clip's own track list, good as long as the clip lives and its tracks
// are not changed, or null if the bone has no track.
const AnimationClip::BoneTrack* Track(const AnimationClip& c, const std::string& bone) {
  for (const auto& t : c.tracks)
    if (t.bone == bone) return &t;
  return nullptr;
}

// Angle in degrees between the sampled rotation and the Euler angles expected.
float Off(const Quat& q, const Vec3& euler) { return math::Angle(q, math::Euler(euler)); }

TEST(AnimClip, PosesExpandIntoBoneTracks) {
  auto c = Clip(R"({
    "length": 1, "loop": true,
    "poses": {
      "stepL": {"leftUpperLeg": [-30, 0, 0], "rightUpperLeg": [20, 10, 5], "hips": {"pos": [0.1, 0.9, 0]}},
      "stepR": {"mirror": "stepL"},
      "reach": {"base": "stepL", "leftUpperArm": [0, 0, 45], "leftUpperLeg": [-40, 0, 0]}
    },
    "keys": [{"t": 0, "pose": "stepL"}, {"t": 0.5, "pose": "stepR"}, {"t": 0.75, "pose": "reach", "bones": {"chest": [0, 15, 0]}}]
  })");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "test");
  EXPECT_FLOAT_EQ(c->length, 1.0f);
  const auto* left = Track(*c, "leftUpperLeg");
  const auto* right = Track(*c, "rightUpperLeg");
  const auto* hips = Track(*c, "hips");
  ASSERT_TRUE(left && right && hips && Track(*c, "chest") && Track(*c, "leftUpperArm"));
  // All three keys touch this bone: the first directly, the second through the mirrored right leg,
  // the third by its own override.
  EXPECT_EQ(left->rotations.size(), 3u);
  EXPECT_LT(Off(c->SampleRotation(*left, 0.0f), {-30, 0, 0}), 0.01f);
  // Mirrored: left and right swap, yaw and roll change sign, x flips.
  EXPECT_LT(Off(c->SampleRotation(*left, 0.5f), {20, -10, -5}), 0.01f);
  // The left leg's -30 pitch arrives on the right unchanged, because mirroring turns only yaw and
  // roll and both are 0 here.
  EXPECT_LT(Off(c->SampleRotation(*right, 0.5f), {-30, 0, 0}), 0.01f);
  EXPECT_NEAR(c->SamplePosition(*hips, 0.5f).x, -0.1f, 1e-5f);
  // Based on stepL with its own left leg.
  EXPECT_LT(Off(c->SampleRotation(*left, 0.75f), {-40, 0, 0}), 0.01f);
  // "reach" says nothing about the right leg, so stepL's value shows through from the base.
  EXPECT_LT(Off(c->SampleRotation(*right, 0.75f), {20, 10, 5}), 0.01f);
  EXPECT_LT(Off(c->SampleRotation(*Track(*c, "chest"), 0.75f), {0, 15, 0}), 0.01f);
  // Half way between keys, and across the loop's end back to the first key.
  const Quat half = math::Lerp(math::Euler(20, 10, 5), math::Euler(-30, 0, 0), 0.5f);
  // 0.25 lies midway between the keys at 0 and 0.5. The expected value is blended between the two
  // rotations, not between their Euler angles, which would differ once several axes turn.
  EXPECT_LT(math::Angle(c->SampleRotation(*right, 0.25f), half), 0.01f);
  // The last key is at 0.75 and the loop closes at 1, where the first key's -30 applies again.
  // 0.875 is half way from -40 to -30, so -35.
  EXPECT_LT(Off(c->SampleRotation(*left, 0.875f), {-35, 0, 0}), 0.05f);
}

TEST(AnimClip, OneShotClampsAndSmoothCurveEases) {
  auto c = Clip(R"({"curve": "smooth", "tracks": {"head": [[0, [0, 0, 0]], [2, [0, 80, 0]]]}})");
  ASSERT_TRUE(c);
  // No length is given, so it comes from the last key, at 2 s.
  EXPECT_FLOAT_EQ(c->length, 2.0f);
  EXPECT_FALSE(c->loop);
  const auto& head = c->tracks[0];
  // The smooth curve passes through one half at the middle, as a straight line does, so this point
  // alone cannot prove the easing; the next one can.
  EXPECT_LT(Off(c->SampleRotation(head, 1.0f), {0, 40, 0}), 0.01f);
  // 3u^2 - 2u^3 at u = 1/4.
  const Quat eased = math::Lerp(Quat(1, 0, 0, 0), math::Euler(0, 80, 0), 0.15625f);
  // 0.5 s of 2 s gives u = 1/4, and 3/16 - 2/64 = 0.15625, which is 12.5 of the 80 degrees. A
  // linear curve would give 20.
  EXPECT_LT(math::Angle(c->SampleRotation(head, 0.5f), eased), 0.01f);
  // Long after the end, a clip that does not loop holds its last key.
  EXPECT_LT(Off(c->SampleRotation(head, 5.0f), {0, 80, 0}), 0.01f);
}

TEST(AnimClip, RootMotionFromVelocityOrKeys) {
  auto walk = Clip(R"({"length": 2, "loop": true, "rootMotion": {"velocity": [0, 0, 1.5], "turn": 10}})");
  ASSERT_TRUE(walk && walk->hasRootMotion());
  Vec3 p;
  float yaw;
  // Sampled half way through a 2 s clip, so that rates per second can be told from totals per
  // pass: 1 s must give the full 1.5 m and 10 degrees.
  walk->SampleRoot(1.0f, p, yaw);
  EXPECT_NEAR(p.z, 1.5f, 1e-5f);
  EXPECT_NEAR(yaw, 10.0f, 1e-4f);
  auto hop = Clip(R"({"rootMotion": {"keys": [[0, [0, 0, 0]], [0.5, [0, 0, 0.4], 90], [1, [0, 0, 0.4], 90]]}})");
  ASSERT_TRUE(hop);
  // Half way to the key at 0.5. The first key leaves out its yaw, which counts as 0, so the turn
  // is at 45 of 90 degrees.
  hop->SampleRoot(0.25f, p, yaw);
  EXPECT_NEAR(p.z, 0.2f, 1e-5f);
  EXPECT_NEAR(yaw, 45.0f, 1e-4f);
}

TEST(AnimClip, EventsAndPropertiesAreSortedAndTyped) {
  auto c = Clip(R"({"length": 1, "events": [{"t": 0.8, "method": "B"}, {"t": 0.2, "method": "A", "arg": "hi"}],
    "properties": [{"path": "Light", "component": "MeshRenderer", "field": "size", "keys": [[0, [0, 0, 0]], [1, [10, 20, 30]]]},
                   {"path": "Light", "field": "active", "keys": [[0, false], [0.5, true]]}]})");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->events.size(), 2u);
  // "A" is written second in the text but is due first, at 0.2 against 0.8, so the loader has to
  // sort by time.
  EXPECT_EQ(c->events[0].method, "A");
  EXPECT_EQ(c->events[0].argument.s, "hi");
  EXPECT_FALSE(c->events[1].hasArgument);
  ASSERT_EQ(c->properties.size(), 2u);
  // A quarter of the way from 0 to 20 gives 5 for the second component.
  const Value size = c->SampleProperty(c->properties[0], 0.25f);
  ASSERT_EQ(size.vec.size(), 3u);
  EXPECT_NEAR(size.vec[1], 5.0f, 1e-5f);
  // A bool cannot be blended: it holds the earlier key until the next key's time is reached, and
  // that time itself already counts as the new value.
  EXPECT_FALSE(c->SampleProperty(c->properties[1], 0.49f).b);
  EXPECT_TRUE(c->SampleProperty(c->properties[1], 0.5f).b);
}

struct BadText {
  const char* text;
  const char* expect;  // a piece of the error, after the file name
};

TEST(AnimClip, BadClipsAreErrorsNamingFileAndField) {
  // Each row breaks one rule, misspelt "lenght" included, so that unknown keys are refused rather
  // than skipped. The poses "a" and "b" are built on each other, which has to end in an error and
  // not in endless recursion.
  const BadText cases[] = {
      {R"([1, 2])", "a clip must be a JSON object"},
      {R"({"lenght": 1})", "lenght: unknown key"},
      {R"({"keys": [{"t": 0, "pose": "nope"}]})", "keys[0].pose: unknown pose \"nope\""},
      {R"({"poses": {"a": {"base": "b"}, "b": {"mirror": "a"}}, "keys": [{"t": 0, "pose": "a"}]})", "built on itself"},
      {R"({"keys": [{"t": 0, "bones": {"hips": [1, 2]}}]})", "keys[0].bones.hips: expected three numbers"},
      {R"({"keys": [{"t": 0, "bones": {"hips": {"rotation": [1, 2, 3]}}}]})", "hips.rotation: unknown key"},
      {R"({"keys": [{"t": -1, "bones": {"hips": [0, 0, 0]}}]})", "time must be 0 or more"},
      {R"({"length": 1, "tracks": {"hips": [[2, [0, 0, 0]]]}})", "after the clip's end"},
      {R"({"events": [{"t": 0.1}]})", "events[0]: an event needs \"t\" and \"method\""},
      {R"({"rootMotion": {"velocity": [0, 0, 1]}})", "rootMotion: a velocity needs the clip's length"},
      {R"({"properties": [{"component": "NoSuchType", "field": "x", "keys": [[0, 1]]}]})", "unknown component type"},
      {R"({"curve": "bouncy"})", "curve: expected \"linear\" or \"smooth\""},
      {R"({"length": 1,)", "anim/test.clip.json: "},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(AnimationClip::LoadFromText(c.text, "anim/test.clip.json", err)) << c.text;
    // rfind with start position 0 can match only at the very beginning, so this asks whether the
    // error starts with the file name.
    EXPECT_EQ(err.rfind("anim/test.clip.json: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(AnimController, BadControllersAreErrorsNamingFileAndField) {
  const char* clip = R"({"keys": [{"t": 0, "bones": {"hips": [0, 0, 0]}}]})";
  // Builds a one-layer controller around the given pieces, so that a case spells out only the part
  // that is wrong.
  auto make = [&](const std::string& params, const std::string& states, const std::string& transitions) {
    return "{\"parameters\": {" + params + "}, \"layers\": [{\"name\": \"Base\", \"states\": [" + states +
           "], \"transitions\": [" + transitions + "]}]}";
  };
  const std::string a = std::string(R"({"name": "A", "clip": )") + clip + "}";
  // This state lives in a sub-machine, yet the cases below refer to it as plain "B". That is
  // valid, so their errors come from the intended mistake and not from the name.
  const std::string b = std::string(R"({"name": "Sub.B", "clip": )") + clip + "}";
  const std::string ab = a + ", " + b;
  struct Case {
    std::string text;
    const char* expect;
  };
  // The condition rows follow the parameter's type: a float takes only > or <, an int needs a
  // comparison, and a trigger cannot be negated. The expected text includes the place in the file,
  // down to layer, transition and condition for the first row.
  const Case cases[] = {
      {make("", ab, R"({"from": "A", "to": "B", "conditions": ["Jumpp"]})"),
       "layers[0](Base).transitions[0].conditions[0]: unknown parameter \"Jumpp\""},
      {make("\"X\": \"float\"", ab, R"({"from": "A", "to": "C", "conditions": ["X > 1"]})"), ".to: no state \"C\""},
      {make("", ab, R"({"from": "A", "to": "B"})"), "needs conditions or an exit time"},
      {make("\"X\": \"float\"", ab, R"({"from": "A", "to": "B", "conditions": ["X == 1"]})"),
       "compare a float with > or <"},
      {make("\"X\": \"int\"", ab, R"({"from": "A", "to": "B", "conditions": ["X"]})"), "needs a comparison"},
      {make("\"T\": \"trigger\"", ab, R"({"from": "A", "to": "B", "conditions": ["!T"]})"), "cannot be negated"},
      {make("\"X\": \"vector\"", ab, ""), "parameters.X: type must be"},
      {make("", a + ", " + a, ""), "states[1].name: a second state named \"A\""},
      {make("", R"({"name": "A", "clip": "anim/missing.clip.json"})", ""), "states[0].clip: "},
      {make("", R"({"name": "A", "clip": {"keys": 3}})", ""), "states[0].clip: keys: expected a list"},
      {make("", R"({"name": "A", "blend1d": {"parameter": "Nope", "motions": []}})", ""), "unknown parameter \"Nope\""},
      {make("", ab, R"({"from": "A", "to": "B", "exitTime": 0.5, "offset": 2})"), ".offset: must lie in 0..1"},
      {R"({"layers": []})", "layers: expected a list of layers"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(AnimatorController::LoadFromText(c.text, "anim/test.controller.json", err)) << c.text;
    EXPECT_EQ(err.rfind("anim/test.controller.json: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(AnimController, StatesResolveByPathShortNameAndSubMachine) {
  std::string err;
  auto c = AnimatorController::LoadFromText(R"({
    "parameters": {"Go": "bool"},
    "layers": [{"name": "Base", "entry": "Combo", "states": [
      {"name": "Idle", "clip": {"keys": [{"t": 0, "bones": {"hips": [0, 0, 0]}}]}},
      {"name": "Combo.Hit1", "clip": {"length": 0.5, "keys": [{"t": 0, "bones": {"hips": [1, 0, 0]}}]}},
      {"name": "Combo.Hit2", "clip": {"length": 0.5, "keys": [{"t": 0, "bones": {"hips": [2, 0, 0]}}]}}],
      "transitions": [{"from": "Hit1", "to": "Combo.Hit2", "conditions": ["Go"]}, {"from": "any", "to": "exit", "conditions": ["!Go"]}]}]
  })",
                                            "x.json", err);
  ASSERT_TRUE(c) << err;
  // The layer's entry names the sub-machine "Combo", which stands for its first state, index 1 in
  // the layer's list.
  EXPECT_EQ(c->layers[0].entry, 1);
  // Short name and full path find the same state; an unknown name gives -1, so the result has to
  // be checked before it is used as an index.
  EXPECT_EQ(c->FindState(0, "Hit2"), 2);
  EXPECT_EQ(c->FindState(0, "Base.Combo.Hit2"), 2);
  EXPECT_EQ(c->FindState(0, "Hit3"), -1);
  // The transition from "any" is listed for the whole layer, apart from the one that starts at
  // Hit1.
  EXPECT_EQ(c->layers[0].anyState.size(), 1u);
  EXPECT_EQ(c->layers[0].transitions[1].to, 1);  // exit: back to the entry
  EXPECT_EQ(c->clips.size(), 3u);
}

TEST(AnimAssets, EveryShippedClipAndControllerLoads) {
  test::TestWorld world;
  const auto root = std::filesystem::path(test::TestWorld::SourceDir()) / "assets";
  int count = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "anim")) {
    // Assets are loaded by their path relative to the assets folder, so the absolute path from the
    // directory walk is cut down first.
    const std::string rel = std::filesystem::relative(e.path(), root).string();
    std::string err;
    if (rel.ends_with(".controller.json")) {
      EXPECT_TRUE(Assets::Load<AnimatorController>(rel, &err)) << err;
      ++count;
    } else if (rel.ends_with(".clip.json")) {
      EXPECT_TRUE(Assets::Load<AnimationClip>(rel, &err)) << err;
      ++count;
    }
  }
  // Without this, an empty folder or a changed file ending would let the test pass with nothing
  // loaded.
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace kage
