// The hero's foot placement and look-at in the animator's IK pass, on the
// hero rig given legs, a spine and a head, and a controller whose layers 1
// and 2 run the IK pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/hero_rig.h"
#include "game/hero/hero_ctrl.h"

namespace kage {

// A bare figure beside the hero that looks where it is told: the pose the
// hero's look-at must give.
class LookTwin : public Behaviour {
 public:
  LookTwin() { SetHooks(kHookNone); }
  bool look = false;
  Vec3 target{0.0f};
  void OnAnimatorIK(int layer) override {
    if (layer != 2 || !look) return;
    auto* a = GetComponent<Animator>();
    a->SetLookAtWeight(1.0f, 0.5f, 0.7f, 0.0f, 0.5f);
    a->SetLookAtPosition(target);
  }
};

KAGE_REGISTER(LookTwin, Behaviour) {}

namespace {

struct BoneCase {
  const char* name;
  const char* parent;
  Vec3 offset;
};

// The mannequin's proportions below the rig's hips (1 m up): legs 0.43 +
// 0.42, ankles 0.09 m above the ground, the head 1.62 m up.
constexpr BoneCase kBones[] = {
    {"leftUpperLeg", "hips", {-0.1f, -0.06f, 0}}, {"leftLowerLeg", "leftUpperLeg", {0, -0.43f, 0}},
    {"leftFoot", "leftLowerLeg", {0, -0.42f, 0}},  {"rightUpperLeg", "hips", {0.1f, -0.06f, 0}},
    {"rightLowerLeg", "rightUpperLeg", {0, -0.43f, 0}}, {"rightFoot", "rightLowerLeg", {0, -0.42f, 0}},
    {"spine", "hips", {0, 0.1f, 0}},               {"chest", "spine", {0, 0.2f, 0}},
    {"neck", "chest", {0, 0.22f, 0}},              {"head", "neck", {0, 0.1f, 0}},
};

constexpr const char* kController = R"({
  "parameters": {"AxisX": "float", "AxisY": "float", "MouseX": "float", "Grounded": "bool", "Evade": "bool", "WallLow": "bool", "WallHigh": "bool", "Balancing": "bool", "CanLand": "bool",
    "Sword": "bool"},
  "layers": [
    {"name": "Base", "entry": "Idle", "states": [
      {"name": "Idle", "tag": "MoveTree", "clip": {"length": 1, "loop": true,
        "keys": [{"t": 0, "bones": {"spine": [0, 0, 0]}}]}},
      {"name": "Evade", "tag": "Evade_F", "clip": {"length": 1, "loop": true,
        "keys": [{"t": 0, "bones": {"spine": [0, 0, 0]}}]}}],
     "transitions": [{"from": "Idle", "to": "Evade", "conditions": ["Evade"], "duration": 0},
                     {"from": "Evade", "to": "Idle", "conditions": ["!Evade"], "duration": 0}]},
    {"name": "IdleFeet", "weight": 0, "ikPass": true, "states": [{"name": "Feet"}]},
    {"name": "Look", "ikPass": true, "states": [{"name": "Look"}]}
  ]
})";

std::shared_ptr<AnimatorController> Controller() {
  static std::shared_ptr<AnimatorController> c = [] {
    std::string err;
    auto loaded = AnimatorController::LoadFromText(kController, "hero_ik.controller.json", err);
    EXPECT_TRUE(loaded) << err;
    return loaded;
  }();
  return c;
}

constexpr float kDt = static_cast<float>(test::HeroRig::kStep);
constexpr float kProbeSide = 1.0f / 4.5f;  // the feet probes, either side of his origin

class IKRig {
 public:
  IKRig() {
    AddBones(rig.anim->transform()->Find("hips"));
    rig.anim->SetController(Controller());
    rig.anim->Rebind();
    camera = rig.world.Create("Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0.6f, 1.9f, -3.0f});
  }

  // Kinematic, so a block under his capsule does not push him off it.
  HeroCtrl* Spawn(const Vec3& at = Vec3(0.0f), bool feet = true) {
    rig.anim->transform()->SetPosition(at);
    HeroCtrl* h = rig.Spawn([&](HeroCtrl& c) {
      c.useIdleFeetPlacement = feet;
      c.weapons.sword_Hand = rig.Part("SwordHand");
      c.weapons.sword_Holster = rig.Part("SwordHolster");
      rig.body->SetKinematic(true);
    });
    return h;
  }

  void AddBones(Transform* hips) {
    for (const BoneCase& b : kBones) {
      Transform* parent = std::string(b.parent) == "hips" ? hips : hips->Find(Path(b.parent));
      rig.world.Create(b.name, parent)->transform()->SetLocalPosition(b.offset);
    }
  }
  static std::string Path(const std::string& bone) {
    for (const BoneCase& b : kBones)
      if (bone == b.name) return std::string(b.parent) == "hips" ? bone : Path(b.parent) + "/" + bone;
    return bone;
  }

  // A block from the floor up to `top` under his left side, reaching just past his middle.
  void LeftGround(float top) {
    GameObject* block = rig.world.Create("Block");
    block->transform()->SetPosition({-1.45f, top / 2, 0});
    block->AddComponent<BoxCollider>()->size = Vec3(3.0f, top, 4.0f);
  }

  Vec3 Bone(HumanBodyBones b) const { return rig.anim->GetBoneTransform(b)->position(); }
  float FeetWeight() const { return rig.anim->GetLayerWeight(1); }

  test::HeroRig rig;
  GameObject* camera = nullptr;
};

class HeroIKTest : public ::testing::Test, public IKRig {};

TEST(HeroIK, FeetFindGroundsApartByAQuarterMetreOrMoreWithinTheProbesReach) {
  struct Case {
    const char* name;
    float origin;    // his height, on the floor or on the block's edge
    float leftTop;   // the block under his left foot; the right one has the floor at 0
    bool feet;       // useIdleFeetPlacement
    float drop;      // the body's drop, 0 for none
  } const cases[] = {
      {"0.2 m step: level enough", 0.0f, 0.2f, true, 0.0f},
      {"0.4 m step: the body drops the whole step", 0.0f, 0.4f, true, 0.4f},
      {"on the block's edge, floor 0.9 m below: in reach", 0.9f, 0.9f, true, 0.9f},
      {"on the block's edge, floor 1.1 m below: out of reach", 1.1f, 1.1f, true, 0.0f},
      {"placement off", 0.0f, 0.4f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IKRig t;
    t.LeftGround(c.leftTop);
    HeroCtrl* hero = t.Spawn({0, c.origin, 0}, c.feet);
    t.rig.Frame(3);
    ASSERT_TRUE(hero->Grounded());
    ASSERT_TRUE(hero->stateInfo().IsTag("MoveTree"));
    EXPECT_FLOAT_EQ(t.FeetWeight(), c.feet ? 1.0f : 0.0f);

    EXPECT_NEAR(t.Bone(HumanBodyBones::Hips).y, c.origin + 1.0f - c.drop, 1e-4f);
    const Vec3 left = t.Bone(HumanBodyBones::LeftFoot), right = t.Bone(HumanBodyBones::RightFoot);
    if (c.drop > 0.0f) {
      // Each ankle 0.09 m over its ground point (the long leg only just falls short of the floor).
      EXPECT_LT(glm::length(left - Vec3(-kProbeSide, c.leftTop + 0.09f, 0)), 1e-3f);
      EXPECT_LT(glm::length(right - Vec3(kProbeSide, 0.09f, 0)), 0.02f);
    } else {
      EXPECT_NEAR(left.y, c.origin + 0.09f, 1e-4f);  // the animated pose
      EXPECT_NEAR(right.y, c.origin + 0.09f, 1e-4f);
    }
  }
}

// Weight by weight: the correction of a frame goes by the weight at its start;
// the stick fades the layer out by (dt + 0.2) a frame, rest fades it back by (dt + 0.1).
TEST_F(HeroIKTest, TheStickFadesTheFeetOutAndRestFadesThemBack) {
  constexpr float kStep = 0.4f;
  LeftGround(kStep);
  Spawn();
  rig.Frame();
  ASSERT_FLOAT_EQ(FeetWeight(), 1.0f);

  auto frame = [&](float fade, const char* phase, int i) {
    SCOPED_TRACE(std::string(phase) + " frame " + std::to_string(i));
    const float w = FeetWeight();
    rig.Frame();
    EXPECT_NEAR(FeetWeight(), std::clamp(w + fade, 0.0f, 1.0f), 1e-5f);
    const float drop = w > 0.1f ? kStep * w : 0.0f;
    EXPECT_NEAR(Bone(HumanBodyBones::Hips).y, 1.0f - drop, 1e-4f);
    return w;
  };
  rig.SetStick(0.0f, 1.0f);
  rig.Frame();  // the stick reaches his controls
  ASSERT_NE(rig.hero->v, 0.0f);
  // From 1.0 - 0.22 down: 0.78, 0.56, 0.34, 0.12 still correct; then 0 and stays.
  int corrected = 0;
  for (int i = 0; i < 7; ++i) corrected += frame(-(kDt + 0.2f), "moving", i) > 0.1f;
  EXPECT_EQ(corrected, 4);
  EXPECT_FLOAT_EQ(FeetWeight(), 0.0f);

  rig.SetStick(0.0f, 0.0f);
  rig.Frame();
  ASSERT_EQ(rig.hero->v, 0.0f);
  for (int i = 0; i < 10; ++i) frame(kDt + 0.1f, "standing", i);
  EXPECT_FLOAT_EQ(FeetWeight(), 1.0f);
}

// The head against the twin's, told to look 22 m along the camera with the
// hero's weights: equal in combat stance, untouched otherwise.
TEST_F(HeroIKTest, InCombatTheHeadFollowsAPoint22MetresAlongTheCamera) {
  GameObject* twin = rig.world.Create("Twin");
  AddBones(rig.world.Create("hips", twin->transform())->transform());
  twin->transform()->Find("hips")->SetLocalPosition({0, 1, 0});
  auto* look = twin->AddComponent<LookTwin>();
  auto* twinAnim = twin->AddComponent<Animator>();
  twinAnim->SetController(Controller());
  HeroCtrl* hero = Spawn();
  const Vec3 animated = rig.anim->GetBoneTransform(HumanBodyBones::Head)->forward();

  struct Case {
    const char* name;
    bool combat, evade;
    Vec3 camEuler;  // pitch, yaw, roll of the camera
    bool looks;
  } const cases[] = {
      {"ground state", false, false, {10, 30, 0}, false},
      {"combat, camera ahead and down", true, false, {10, 0, 0}, true},
      {"combat, camera turned right", true, false, {5, 40, 0}, true},
      {"combat, camera turned left and up", true, false, {-15, -35, 0}, true},
      {"combat, evading", true, true, {5, 40, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.combat && hero->GetBaseState() != BaseState::Combat) {
      rig.Tap("SelectWeapon");
      rig.Seconds(0.5);
      ASSERT_EQ(hero->GetBaseState(), BaseState::Combat);
    }
    rig.anim->SetBool("Evade", c.evade);
    camera->transform()->SetRotation(math::Euler(c.camEuler));
    const Transform* ct = camera->transform();
    look->look = c.looks;
    look->target = ct->position() + ct->forward() * 22.0f;
    rig.Frame(2);
    ASSERT_EQ(hero->stateInfo().IsTag("Evade_F"), c.evade);

    const Vec3 head = rig.anim->GetBoneTransform(HumanBodyBones::Head)->forward();
    const Vec3 expected = twinAnim->GetBoneTransform(HumanBodyBones::Head)->forward();
    EXPECT_LT(math::Angle(head, expected), 0.05f);
    EXPECT_EQ(math::Angle(head, animated) > 1.0f, c.looks);
  }
}

}  // namespace
}  // namespace kage
