// Character joints: bodies held together, limits, kinematic switches, and the
// mannequin's ragdoll falling as one figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/anim/mannequin.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

constexpr double kStep = 0.02;  // one fixed step per frame

class ContactCounter : public Behaviour {
 public:
  int collisions = 0;
  void OnCollisionEnter(const Collision&) override { ++collisions; }
};

float AnchorGap(const CharacterJoint& j) {
  const Vec3 own = j.transform()->TransformPoint(j.anchor);
  const Rigidbody* other = j.connectedBody.Get();
  return glm::length(own - (other ? other->transform()->TransformPoint(j.connectedAnchor()) : j.connectedAnchor()));
}

// Degrees between the bone's hanging direction and straight down.
float HangAngle(const Transform& t) {
  return math::kRad2Deg * std::acos(std::clamp(glm::dot(t.rotation() * Vec3(0, -1, 0), Vec3(0, -1, 0)), -1.0f, 1.0f));
}

Rigidbody* Box(TestWorld& w, const std::string& name, Vec3 position, Vec3 size, float mass) {
  GameObject* go = w.Create(name);
  go->transform()->SetPosition(position);
  go->AddComponent<BoxCollider>()->size = size;
  auto* rb = go->AddComponent<Rigidbody>();
  rb->mass = mass;
  return rb;
}

// A limb hanging from its origin, 0.5 m long.
Rigidbody* Limb(TestWorld& w, Vec3 position) {
  GameObject* go = w.Create("Limb");
  go->transform()->SetPosition(position);
  auto* capsule = go->AddComponent<CapsuleCollider>();
  capsule->radius = 0.05f;
  capsule->height = 0.5f;
  capsule->center = Vec3(0, -0.25f, 0);
  return go->AddComponent<Rigidbody>();
}

CharacterJoint* Join(Rigidbody* child, Rigidbody* parent) {
  auto* j = child->gameObject()->AddComponent<CharacterJoint>();
  j->connectedBody = parent;
  return j;
}

TEST(PhysicsJoint, JoinedBodiesFallTogetherAndSkipTheirOwnContacts) {
  for (const bool enableCollision : {false, true}) {
    SCOPED_TRACE(enableCollision);
    TestWorld w;
    Rigidbody* top = Box(w, "Top", Vec3(0, 3, 0), Vec3(0.3f), 2.0f);
    // The limb's cap reaches 2 cm into the box: only the joint decides whether they touch.
    Rigidbody* limb = Limb(w, Vec3(0, 2.87f, 0));
    auto* counter = limb->gameObject()->AddComponent<ContactCounter>();
    CharacterJoint* joint = Join(limb, top);
    joint->enableCollision = enableCollision;
    limb->SetVelocity(Vec3(2, 0, 0));
    auto centreOfMass = [&] {
      const Vec3 limbCentre = limb->transform()->TransformPoint(limb->GetComponent<CapsuleCollider>()->center);
      return (2.0f * top->transform()->position() + limbCentre) / 3.0f;
    };
    const Vec3 start = centreOfMass();
    float worstGap = 0.0f;
    for (int i = 0; i < 50; ++i) {
      w.Step(1, kStep);
      worstGap = std::max(worstGap, AnchorGap(*joint));
    }
    EXPECT_TRUE(joint->IsConnected());
    EXPECT_EQ(PhysicsSystem::Current()->ConstraintCount(), 1u);
    EXPECT_EQ(counter->collisions > 0, enableCollision);
    if (enableCollision) continue;  // the contact fights the joint: no anchor promise
    EXPECT_LT(worstGap, 0.01f);
    // One second of free fall (semi-implicit Euler: g dt^2 n(n+1)/2) with the
    // limb's push shared by both: momentum is neither lost nor made.
    const Vec3 moved = centreOfMass() - start;
    EXPECT_NEAR(moved.y, -9.81f * 0.0004f * 50 * 51 / 2, 0.02f);
    EXPECT_NEAR(moved.x, 2.0f / 3.0f, 0.02f);
    EXPECT_NEAR(moved.z, 0.0f, 0.01f);
    EXPECT_GT(top->transform()->position().x, 0.3f);
  }
}

TEST(PhysicsJoint, LimitsHoldAgainstAPush) {
  struct Case {
    const char* name;
    Vec3 axis, swingAxis;
    float swing1, swing2, twistLow, twistHigh;
    Vec3 push;
    float angle;  // where the limb stops, degrees from hanging
  };
  const Case cases[] = {
      // A cone about the limb: 20 degrees about swingAxis (X), 50 about the third axis (Z).
      {"cone about X", Vec3(0, -1, 0), Vec3(1, 0, 0), 20, 50, -10, 10, Vec3(0, 0, 1), 20},
      {"cone about Z", Vec3(0, -1, 0), Vec3(1, 0, 0), 20, 50, -10, 10, Vec3(1, 0, 0), 50},
      // A knee: bends 0..90 about X (positive turns the limb's end back), barely sideways.
      {"hinge bent", Vec3(1, 0, 0), Vec3(0, 1, 0), 5, 5, 0, 90, Vec3(0, 0, -1), 90},
      {"hinge straight", Vec3(1, 0, 0), Vec3(0, 1, 0), 5, 5, 0, 90, Vec3(0, 0, 1), 0},
      {"hinge sideways", Vec3(1, 0, 0), Vec3(0, 1, 0), 5, 5, 0, 90, Vec3(1, 0, 0), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    Rigidbody* limb = Limb(w, Vec3(0, 2, 0));
    limb->SetUseGravity(false);
    CharacterJoint* joint = Join(limb, nullptr);  // held to the world
    joint->axis = c.axis;
    joint->swingAxis = c.swingAxis;
    joint->swingLimit = c.swing1;
    joint->swing2Limit = c.swing2;
    joint->twistLowLimit = c.twistLow;
    joint->twistHighLimit = c.twistHigh;
    float worst = 0.0f;
    for (int i = 0; i < 100; ++i) {
      limb->AddForce(c.push * 20.0f);
      w.Step(1, kStep);
      worst = std::max(worst, HangAngle(*limb->transform()));
    }
    EXPECT_NEAR(HangAngle(*limb->transform()), c.angle, 3.0f);
    EXPECT_LT(worst, c.angle + 5.0f);
    EXPECT_LT(AnchorGap(*joint), 0.01f);
  }
}

TEST(PhysicsJoint, FollowsKinematicSwitchesOfEitherBody) {
  TestWorld w;
  Rigidbody* top = Box(w, "Top", Vec3(0, 3, 0), Vec3(0.3f), 2.0f);
  Rigidbody* limb = Limb(w, Vec3(0, 2.85f, 0));
  CharacterJoint* joint = Join(limb, top);
  PhysicsSystem& physics = *PhysicsSystem::Current();
  w.Step(10, kStep);
  ASSERT_TRUE(joint->IsConnected());

  // The top held still: the limb hangs from it and follows where it is carried
  // (a step behind, as a kinematic body is placed before the step).
  top->SetKinematic(true);
  w.Step(1, kStep);
  EXPECT_TRUE(joint->IsConnected());
  const float heldY = top->transform()->position().y;
  for (int i = 0; i < 50; ++i) {
    top->MovePosition(top->position() + Vec3(0.02f, 0, 0));
    w.Step(1, kStep);
    EXPECT_LT(AnchorGap(*joint), 0.03f) << "step " << i;
  }
  EXPECT_NEAR(top->transform()->position().y, heldY, 1e-4f);
  EXPECT_GT(limb->transform()->position().x, 0.8f);

  // Both kinematic: nothing to solve, so no constraint; either dynamic again brings it back.
  limb->SetKinematic(true);
  w.Step(1, kStep);
  EXPECT_FALSE(joint->IsConnected());
  EXPECT_EQ(physics.ConstraintCount(), 0u);
  limb->SetKinematic(false);
  top->SetKinematic(false);
  for (int i = 0; i < 25; ++i) {
    w.Step(1, kStep);
    EXPECT_LT(AnchorGap(*joint), 0.03f) << "step " << i;
  }
  EXPECT_LT(AnchorGap(*joint), 0.005f);
  EXPECT_TRUE(joint->IsConnected());
  EXPECT_LT(top->transform()->position().y, heldY - 0.5f);

  // A body switched off drops the joint at once; back on, it holds again.
  top->SetEnabled(false);
  EXPECT_EQ(physics.ConstraintCount(), 0u);
  top->SetEnabled(true);
  w.Step(1, kStep);
  EXPECT_TRUE(joint->IsConnected());
  joint->SetEnabled(false);
  EXPECT_EQ(physics.ConstraintCount(), 0u);
}

TEST(PhysicsJoint, MannequinRagdollFallsAsOneFigureAndComesToRest) {
  // With the ragdoll layer's self-collisions on, and off as the hero's ragdoll has them.
  for (const bool selfCollision : {true, false}) {
    SCOPED_TRACE(selfCollision);
    TestWorld w;
    GameObject* floor = w.Create("Floor");
    floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->size = Vec3(20, 1, 20);
    std::string err;
    auto tmpl = Assets::Load<Template>("templates/mannequin.json", &err);
    ASSERT_TRUE(tmpl) << err;
    GameObject* figure = Instantiate(*tmpl, Vec3(0, 0.3f, 0), math::Euler(0, 30, 0));
    auto* mannequin = figure->GetComponent<Mannequin>();
    const auto joints = figure->GetComponentsInChildren<CharacterJoint>(true);
    ASSERT_EQ(joints.size(), 10u);
    for (CharacterJoint* j : joints) {
      // Tied to the nearest bone above with a body.
      Transform* up = j->transform()->parent();
      while (up && !up->gameObject()->GetComponent<Rigidbody>()) up = up->parent();
      ASSERT_TRUE(up) << j->gameObject()->name;
      EXPECT_EQ(j->connectedBody.Get(), up->gameObject()->GetComponent<Rigidbody>()) << j->gameObject()->name;
    }
    PhysicsSystem& physics = *PhysicsSystem::Current();
    w.Step(5, kStep);
    EXPECT_EQ(physics.ConstraintCount(), 0u);  // dormant

    Physics::IgnoreLayerCollision(8, 8, !selfCollision);
    mannequin->SetRagdollActive(true);
    for (Rigidbody* rb : mannequin->RagdollBodies()) rb->SetVelocity(Vec3(0, -3, 2));
    float worstGap = 0.0f;
    std::string worstBone;
    for (int i = 0; i < 250; ++i) {
      w.Step(1, kStep);
      for (CharacterJoint* j : joints)
        if (AnchorGap(*j) > worstGap) {
          worstGap = AnchorGap(*j);
          worstBone = j->gameObject()->name;
        }
    }
    EXPECT_EQ(physics.ConstraintCount(), 10u);
    EXPECT_LT(worstGap, 0.05f) << worstBone;
    for (Rigidbody* rb : mannequin->RagdollBodies()) {
      EXPECT_LT(glm::length(rb->velocity()), 0.1f) << rb->gameObject()->name;
      EXPECT_GT(rb->transform()->position().y, 0.0f) << rb->gameObject()->name;
      EXPECT_LT(rb->transform()->position().y, 0.45f) << rb->gameObject()->name;
    }

    mannequin->SetRagdollActive(false);
    w.Step(1, kStep);
    EXPECT_EQ(physics.ConstraintCount(), 0u);
    for (CharacterJoint* j : joints) EXPECT_FALSE(j->IsConnected());
    mannequin->SetRagdollActive(true);  // a second fall joins up again
    w.Step(1, kStep);
    EXPECT_EQ(physics.ConstraintCount(), 10u);
  }
}

}  // namespace
}  // namespace kage
