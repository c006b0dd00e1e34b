/*
 * Checks the leg solver directly, then the animator's whole IK pass, on an eleven-bone figure
 * built in code. SetUp lays out the skeleton, then adds a probe behaviour and an animator with
 * three layers, two of which ask for IK. A test sets flags and targets on the probe and steps the
 * world; during that step the animator calls the probe, the probe hands its goals back to the
 * animator, and the test reads the resulting bone positions. The solver test skips this loop and
 * poses the leg itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {

// Plays the hero's part in the IK pass: feet on layer 1, look-at on layer 2.
class IKProbe : public Behaviour {
 public:
  // The hook mask does not cover OnAnimatorIK: the animator still calls it with kHookNone, as the
  // recorded layers show.
  IKProbe() { SetHooks(kHookNone); }
  // Grows from step to step and is not cleared, so the test compares it after its first step.
  std::vector<int> layers;
  bool feet = false;
  Vec3 leftTarget{0.0f};
  float drop = 0.0f;
  bool look = false;
  Vec3 lookTarget{0.0f};
  float clamp = 0.0f;

  // Records the call before looking at the flags, so the list shows which layers had a pass even
  // when no goal is set. Goals are handed over again on each call because they lapse after one
  // frame.
  void OnAnimatorIK(int layer) override {
    layers.push_back(layer);
    auto* a = GetComponent<Animator>();
    if (layer == 1 && feet) {
      a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1.0f);
      a->SetIKPosition(AvatarIKGoal::LeftFoot, leftTarget);
      a->SetBodyPosition(a->bodyPosition() - Vec3(0, drop, 0));
    }
    if (layer == 2 && look) {
      // The second weight, the body's, is 0; the chest check in the look-at test rests on it.
      a->SetLookAtWeight(1.0f, 0.0f, 1.0f, 0.0f, clamp);
      a->SetLookAtPosition(lookTarget);
    }
  }
};

KAGE_REGISTER(IKProbe, Behaviour) {}

namespace {

using test::TestWorld;

struct Bone {
  const char* name;
  // Empty for the root bone, which then hangs straight under the hero.
  const char* parent;
  Vec3 offset;
};

// The mannequin's proportions: hips at 1 m, legs 0.43 + 0.42, ankles 0.09 m up.
constexpr Bone kRig[] = {
    {"hips", "", {0, 1.0f, 0}},
    {"leftUpperLeg", "hips", {-0.1f, -0.06f, 0}},
    {"leftLowerLeg", "leftUpperLeg", {0, -0.43f, 0}},
    {"leftFoot", "leftLowerLeg", {0, -0.42f, 0}},
    {"rightUpperLeg", "hips", {0.1f, -0.06f, 0}},
    {"rightLowerLeg", "rightUpperLeg", {0, -0.43f, 0}},
    {"rightFoot", "rightLowerLeg", {0, -0.42f, 0}},
    {"spine", "hips", {0, 0.1f, 0}},
    {"chest", "spine", {0, 0.2f, 0}},
    {"neck", "chest", {0, 0.22f, 0}},
    {"head", "neck", {0, 0.1f, 0}},
};

// Layer order matters, as the probe tests for indexes 1 and 2. Base has no ikPass and so gets no
// callback. No key touches the legs, so their rest position is also their animated one.
constexpr const char* kController = R"({
  "layers": [
    {"name": "Base", "states": [{"name": "Stand", "tag": "MoveTree", "clip": {"length": 1, "loop": true,
      "keys": [{"t": 0, "bones": {"spine": [0, 0, 0]}}]}}]},
    {"name": "Feet", "weight": 0, "ikPass": true, "states": [{"name": "Empty"}]},
    {"name": "Look", "ikPass": true, "states": [{"name": "Empty"}]}
  ]
})";

class IKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hero = world.Create("Hero");
    // A parent must stand above its children in kRig, because Find can only reach bones that
    // earlier turns of this loop have created.
    for (const Bone& b : kRig) {
      Transform* parent = b.parent[0] ? hero->transform()->Find(Path(b.parent)) : hero->transform();
      world.Create(b.name, parent)->transform()->SetLocalPosition(b.offset);
    }
    probe = hero->AddComponent<IKProbe>();
    animator = hero->AddComponent<Animator>();
    std::string err;
    animator->SetController(AnimatorController::LoadFromText(kController, "ik.controller.json", err));
    ASSERT_TRUE(animator->controller()) << err;
  }

  // Recurses through the parent names up to the root: "leftFoot" gives
  // "hips/leftUpperLeg/leftLowerLeg/leftFoot". A name that is not in the table comes back
  // unchanged.
  static std::string Path(const std::string& bone) {
    // Parent chains of kRig as "hips/leftUpperLeg/..." paths.
    for (const Bone& b : kRig)
      if (bone == b.name) return b.parent[0] ? Path(b.parent) + "/" + bone : bone;
    return bone;
  }
  Transform* B(HumanBodyBones b) const { return animator->GetBoneTransform(b); }

  TestWorld world;
  GameObject* hero = nullptr;
  IKProbe* probe = nullptr;
  Animator* animator = nullptr;
};

TEST_F(IKTest, TwoBoneReachesReachableTargetsAndKneesBendForward) {
  Transform* upper = B(HumanBodyBones::LeftUpperLeg);
  Transform* lower = B(HumanBodyBones::LeftLowerLeg);
  Transform* foot = B(HumanBodyBones::LeftFoot);
  ASSERT_TRUE(upper && lower && foot);
  // The hip joint sits at (-0.1, 0.94, 0), and these targets lie within the leg's 0.85 m. The last
  // is right at the limit, 0.94 - 0.09 = 0.85 straight down, and even there the knee must lie a
  // trace in front.
  const Vec3 targets[] = {
      {-0.1f, 0.3f, 0.2f}, {-0.25f, 0.2f, -0.1f}, {-0.1f, 0.15f, 0.0f}, {0.0f, 0.6f, 0.35f}, {-0.1f, 0.09f, 0.0f}};
  for (const Vec3& target : targets) {
    // Straighten the leg first, so that no result depends on the pose left by the previous target.
    upper->SetLocalRotation(Quat(1, 0, 0, 0));
    lower->SetLocalRotation(Quat(1, 0, 0, 0));
    IKSolver::TwoBone(*upper, *lower, *foot, target, math::kForward);
    EXPECT_LT(glm::length(foot->position() - target), 1e-3f) << target.y << " " << target.z;
    // The solver may only turn the joints; a stretched or shifted bone would reach the target too,
    // but change these lengths.
    EXPECT_NEAR(glm::length(lower->position() - upper->position()), 0.43f, 1e-4f);
    EXPECT_NEAR(glm::length(foot->position() - lower->position()), 0.42f, 1e-4f);
    // The knee lies in front of the line from hip to foot.
    const Vec3 hip = upper->position(), knee = lower->position();
    const Vec3 along = math::Normalize(foot->position() - hip);
    // The part of hip-to-knee that is perpendicular to the hip-to-foot line, so its z tells which
    // way the knee bends.
    const Vec3 off = (knee - hip) - along * glm::dot(knee - hip, along);
    EXPECT_GT(off.z, 0.0f) << target.y << " " << target.z;
  }
  // Out of reach: the leg points at the target, straight.
  const Vec3 far(-0.1f, -2.0f, 1.0f);
  IKSolver::TwoBone(*upper, *lower, *foot, far, math::kForward);
  EXPECT_LT(math::Angle(foot->position() - upper->position(), far - upper->position()), 0.1f);
  EXPECT_NEAR(glm::length(foot->position() - upper->position()), 0.85f, 1e-3f);
}

TEST_F(IKTest, IKPassRunsForIKLayersAndPlacesTheFoot) {
  probe->feet = true;
  probe->leftTarget = Vec3(-0.1f, 0.3f, 0.15f);
  world.Step();
  EXPECT_EQ(probe->layers, (std::vector<int>{1, 2}));  // layer 1 runs at weight 0 too
  // The goal is met in full although the Feet layer's own weight is 0, so the goal weight is not
  // scaled by it.
  EXPECT_LT(glm::length(B(HumanBodyBones::LeftFoot)->position() - probe->leftTarget), 1e-3f);
  // The right foot was left alone.
  EXPECT_LT(glm::length(B(HumanBodyBones::RightFoot)->position() - Vec3(0.1f, 0.09f, 0.0f)), 1e-4f);

  // Goals last one frame: the animated pose comes back once nobody sets them.
  probe->feet = false;
  world.Step();
  EXPECT_LT(glm::length(B(HumanBodyBones::LeftFoot)->position() - Vec3(-0.1f, 0.09f, 0.0f)), 1e-4f);
}

TEST_F(IKTest, BodyPositionLowersTheHipsBeforeTheFeetAreSolved) {
  probe->feet = true;
  probe->drop = 0.2f;
  // This is the foot's rest position. With the hips 0.2 m lower the leg has to bend to stay there;
  // solving the foot before the drop would leave it at 0.09 - 0.2 = -0.11.
  probe->leftTarget = Vec3(-0.1f, 0.09f, 0.0f);
  world.Step();
  EXPECT_NEAR(B(HumanBodyBones::Hips)->position().y, 0.8f, 1e-4f);
  EXPECT_LT(glm::length(B(HumanBodyBones::LeftFoot)->position() - probe->leftTarget), 1e-3f);
  EXPECT_NEAR(B(HumanBodyBones::RightFoot)->position().y, 0.09f - 0.2f, 1e-4f);  // no goal: it goes down with the body
}

TEST_F(IKTest, LookAtTurnsTheHeadWithinTheClamp) {
  probe->look = true;
  probe->lookTarget = Vec3(3.0f, 1.7f, 3.0f);
  world.Step();
  Transform* head = B(HumanBodyBones::Head);
  const Vec3 toTarget = probe->lookTarget - head->position();
  EXPECT_LT(math::Angle(head->forward(), toTarget), 1.0f);
  EXPECT_LT(math::Angle(B(HumanBodyBones::Chest)->forward(), math::kForward), 1e-3f);  // body weight 0

  // Behind him, with clamp 0.5: the head stops at 90 degrees.
  probe->clamp = 0.5f;
  // About one degree off straight behind, so the full turn would be near 179 degrees and the clamp
  // has to cut it.
  probe->lookTarget = Vec3(0.01f, 1.72f, -5.0f);
  world.Step();
  EXPECT_NEAR(math::Angle(head->forward(), math::kForward), 90.0f, 1.0f);
}

}  // namespace
}  // namespace kage
