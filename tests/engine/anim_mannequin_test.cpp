/*
 * Runs the figure from the mannequin template through its uses: a coloured mesh, a ragdoll and an
 * animated hero. The fixture instantiates a fresh figure for each test and adds no animator, so
 * the bone and ragdoll tests start from the rest pose with no animation moving it; the locomotion
 * and foot tests add the hero controller themselves. In the foot test a behaviour on the figure
 * fades in the feet layer from inside the IK callback, then sets both foot goals and the body
 * height for the animator to apply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/human_bones.h"
#include "engine/anim/mannequin.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "fixtures/test_world.h"

namespace kage {

// Foot placement as the hero does it, with the ground heights given instead of probed.
class FeetOnAStep : public Behaviour {
 public:
  FeetOnAStep() { SetHooks(kHookNone); }
  float leftGround = 0.0f, rightGround = 0.0f;
  void OnAnimatorIK(int layer) override {
    if (layer != 1) return;
    auto* a = GetComponent<Animator>();
    // Read before the weight is raised, so this call's goals use the weight as it stood when the
    // call began.
    const float w = a->GetLayerWeight(1);
    // A fixed 0.12 for each call, not scaled by time: from 0 the weight passes 1 on the ninth
    // call, 9 * 0.12 = 1.08, and the test relies on it being held at 1.
    if (w < 1.0f) a->SetLayerWeight(1, w + (0.02f + 0.1f));
    // Sits after the raise on purpose: returning earlier would leave the weight stuck at 0.
    if (w <= 0.1f) return;
    const float d = std::abs(leftGround - rightGround);
    // Small differences get no correction. Grounds of 0 and 0.2 differ by 0.2 and return here,
    // while 0 and 0.4 go on.
    if (d < 0.25f) return;
    a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, w);
    a->SetIKPositionWeight(AvatarIKGoal::RightFoot, w);
    // The body sinks by the whole height difference, scaled by the weight so that it eases in with
    // the layer.
    a->SetBodyPosition(a->bodyPosition() - Vec3(0, d * w, 0));
    const Vec3 p = transform()->position();
    // The ground heights are world heights, and 0.09 is the ankle's height above the sole. The 0.1
    // m to either side runs along the world x axis, so the goals fit a figure that has not been
    // turned.
    a->SetIKPosition(AvatarIKGoal::LeftFoot, Vec3(p.x - 0.1f, leftGround + 0.09f, p.z));
    a->SetIKPosition(AvatarIKGoal::RightFoot, Vec3(p.x + 0.1f, rightGround + 0.09f, p.z));
  }
};

KAGE_REGISTER(FeetOnAStep, Behaviour) {}

namespace {

using test::TestWorld;

class MannequinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    auto t = Assets::Load<Template>("templates/mannequin.json", &err);
    ASSERT_TRUE(t) << err;
    figure = Instantiate(*t);
    ASSERT_TRUE(figure);
    mannequin = figure->GetComponent<Mannequin>();
    ASSERT_TRUE(mannequin);
  }

  // Searches by name below the figure and needs no Animator, so it also works in the tests that
  // add none.
  Transform* Bone(HumanBodyBones b) const { return BoneBinding::FindBelow(figure->transform(), HumanBoneName(b)); }

  Animator* AddHeroAnimator() {
    auto* a = figure->AddComponent<Animator>();
    std::string err;
    a->SetController(Assets::Load<AnimatorController>("anim/hero_base.controller.json", &err));
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(a->controller()) << err;
    return a;
  }

  TestWorld world;
  GameObject* figure = nullptr;
  Mannequin* mannequin = nullptr;
};

TEST_F(MannequinTest, EveryNamedBoneHasAMeshAndHipsAreTheRoot) {
  // A single child means that the other bones must hang somewhere below the hips.
  ASSERT_EQ(figure->transform()->childCount(), 1);
  EXPECT_EQ(figure->transform()->GetChild(0), Bone(HumanBodyBones::Hips));
  for (int b = 0; b < kHumanBoneCount; ++b) {
    Transform* t = Bone(static_cast<HumanBodyBones>(b));
    ASSERT_TRUE(t) << HumanBoneName(static_cast<HumanBodyBones>(b));
    EXPECT_TRUE(t->gameObject()->GetComponent<MeshRenderer>()) << t->gameObject()->name;
    EXPECT_EQ(t->gameObject()->layer, 8) << t->gameObject()->name;
  }
  // Standing on the origin: ankles 0.09 m up, soles on the ground, head near 1.8 m.
  EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot)->position().y, 0.09f, 1e-4f);
  EXPECT_NEAR(Bone(HumanBodyBones::RightFoot)->GetComponent<MeshRenderer>()->worldBounds().min.y, 0.0f, 1e-3f);
  EXPECT_NEAR(Bone(HumanBodyBones::Head)->GetComponent<MeshRenderer>()->worldBounds().max.y, 1.84f, 0.03f);
  // Painted by group on Awake.
  EXPECT_EQ(Bone(HumanBodyBones::Head)->GetComponent<MeshRenderer>()->color, mannequin->skinColor);
  EXPECT_EQ(Bone(HumanBodyBones::LeftLowerLeg)->GetComponent<MeshRenderer>()->color, mannequin->bottomColor);
  mannequin->topColor = Color{1, 0, 0, 1};
  // Awake has already painted the figure, so the new colour needs this call to reach the meshes.
  mannequin->ApplyColors();
  EXPECT_EQ(Bone(HumanBodyBones::Chest)->GetComponent<MeshRenderer>()->color, (Color{1, 0, 0, 1}));
}

TEST_F(MannequinTest, RagdollLiesDormantUntilSwitchedOn) {
  // Taken while the ragdoll is dormant and reused below, so the same eleven bodies are followed
  // through on and off.
  const auto bodies = mannequin->RagdollBodies();
  ASSERT_EQ(bodies.size(), 11u);
  for (Rigidbody* rb : bodies) {
    EXPECT_TRUE(rb->isKinematic()) << rb->gameObject()->name;
    EXPECT_FALSE(rb->IsEnabled()) << rb->gameObject()->name;
    for (Collider* c : rb->gameObject()->GetComponents<Collider>())
      EXPECT_FALSE(c->IsEnabled()) << rb->gameObject()->name;
  }
  Transform* hips = Bone(HumanBodyBones::Hips);
  // Time for a body that was awake to fall visibly; the hips staying at 1 m shows that the dormant
  // ones take no part.
  world.StepSeconds(0.3);
  EXPECT_NEAR(hips->position().y, 1.0f, 1e-4f);

  mannequin->SetRagdollActive(true);
  EXPECT_TRUE(mannequin->ragdollActive());
  for (Rigidbody* rb : bodies) {
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_TRUE(rb->IsEnabled());
    for (Collider* c : rb->gameObject()->GetComponents<Collider>()) {
      EXPECT_TRUE(c->IsEnabled());
      EXPECT_FALSE(c->isTrigger);
    }
  }
  world.StepSeconds(0.3);
  // Free fall under earth gravity covers about 0.44 m in 0.3 s, so 0.8 leaves plenty of margin.
  EXPECT_LT(hips->position().y, 0.8f);  // falling

  // Switching off must bring back the dormant flags on bodies and colliders alike; the pose is not
  // checked.
  mannequin->SetRagdollActive(false);
  for (Rigidbody* rb : bodies) {
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->IsEnabled());
    for (Collider* c : rb->gameObject()->GetComponents<Collider>()) EXPECT_FALSE(c->IsEnabled());
  }
}

TEST_F(MannequinTest, ACarriedBodyStaysOutOfTheRagdoll) {
  GameObject* sword = GameObject::Create("Sword", Bone(HumanBodyBones::RightHand));
  auto* blade = sword->AddComponent<BoxCollider>();
  blade->isTrigger = true;
  auto* rb = sword->AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  // The sword's body also lies below the figure, so a plain search for rigidbodies would count 12.
  EXPECT_EQ(mannequin->RagdollBodies().size(), 11u);
  mannequin->SetRagdollActive(true);
  world.StepSeconds(0.3);
  // The switch must leave the sword as it was set up: still kinematic, still enabled and with its
  // blade still a trigger.
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_TRUE(rb->IsEnabled());
  EXPECT_TRUE(blade->isTrigger);
  // Still in the hand as the figure falls.
  EXPECT_LT(glm::distance(sword->transform()->position(), Bone(HumanBodyBones::RightHand)->position()), 1e-4f);
}

TEST_F(MannequinTest, HeroLocomotionRunsWalksAndStandsOnItsFeet) {
  Animator* a = AddHeroAnimator();
  a->applyRootMotion = true;
  EXPECT_EQ(a->layerCount(), 3);
  world.Step();
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("WalkTree.TreeR"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("MoveTree"));
  EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot)->position().y, 0.09f, 0.01f);
  // Standing must not creep forward even with root motion applied.
  EXPECT_NEAR(figure->transform()->position().z, 0.0f, 1e-5f);

  struct Case {
    bool walking;
    float axisY;
    // Not proportional to AxisY: 0.35 of the 5 m/s run would be 1.75, yet 1.5 is expected, the
    // same as walking.
    float speed;  // metres per second of root motion
  };
  for (const Case& c :
       {Case{false, 1.0f, 5.0f}, Case{true, 1.0f, 1.5f}, Case{false, 0.35f, 1.5f}, Case{false, -1.0f, -3.0f}}) {
    a->SetBool("Walking", c.walking);
    a->SetFloat("AxisY", c.axisY);
    world.StepSeconds(0.5);  // settle any cross-fade
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName(c.walking ? "WalkTree.TreeW" : "WalkTree.TreeR"));
    // Taken after the cross-fade and for each case anew, since the figure is not put back between
    // cases. Over exactly one second the distance in metres equals the speed.
    const float z = figure->transform()->position().z;
    world.StepSeconds(1.0);
    EXPECT_NEAR(figure->transform()->position().z - z, c.speed, 0.05f) << c.axisY << (c.walking ? " walking" : "");
  }
}

TEST_F(MannequinTest, FeetPlantAcrossAStepAsTheBodyDrops) {
  auto* feet = figure->AddComponent<FeetOnAStep>();
  feet->rightGround = 0.4f;
  Animator* a = AddHeroAnimator();
  world.StepSeconds(0.5);  // the idle-feet layer fades in
  // The heights below hold only at full weight; at 0.5 the body would have dropped just 0.2 m.
  ASSERT_FLOAT_EQ(a->GetLayerWeight(1), 1.0f);
  EXPECT_NEAR(Bone(HumanBodyBones::Hips)->position().y, 0.6f, 0.01f);  // 1 m less 0.4, breathing aside
  EXPECT_LT(glm::length(Bone(HumanBodyBones::LeftFoot)->position() - Vec3(-0.1f, 0.09f, 0.0f)), 2e-3f);
  EXPECT_LT(glm::length(Bone(HumanBodyBones::RightFoot)->position() - Vec3(0.1f, 0.49f, 0.0f)), 2e-3f);

  // Level ground: no correction, the animated pose stands.
  feet->rightGround = 0.2f;
  // One step is enough, because the behaviour returns before setting goals and the old ones do not
  // carry over.
  world.Step();
  EXPECT_NEAR(Bone(HumanBodyBones::Hips)->position().y, 1.0f, 0.01f);
}

}  // namespace
}  // namespace kage
