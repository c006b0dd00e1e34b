// Raycast, linecast, sphere and capsule casts: layer masks, triggers skipped,
// the collider holding the origin skipped, hit records.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

BoxCollider* StaticBox(TestWorld& w, const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
  GameObject* go = w.Create(name);
  go->layer = layer;
  go->transform()->SetPosition(position);
  auto* box = go->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

// A row of walls along +Z: a trigger, then a wall on layer 9, then one on layer 0.
struct Row {
  explicit Row(TestWorld& w) {
    StaticBox(w, "Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    trigger = StaticBox(w, "Water", Vec3(0, 1, 2), Vec3(2, 2, 1));
    trigger->isTrigger = true;
    climbable = StaticBox(w, "Ledge", Vec3(0, 1, 4), Vec3(2, 2, 1), 9);
    wall = StaticBox(w, "Wall", Vec3(0, 1, 6), Vec3(2, 2, 1));
  }
  BoxCollider* trigger;
  BoxCollider* climbable;
  BoxCollider* wall;
};

TEST(PhysicsQuery, RaycastSkipsTriggersAndMaskedLayers) {
  TestWorld w;
  Row row(w);
  struct Case {
    uint32_t mask;
    float maxDistance;
    const char* hit;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {Physics::kAllLayers, Physics::kInfinity, "Ledge", 3.5f},
      {~(1u << 9), Physics::kInfinity, "Wall", 5.5f},
      {1u << 9, Physics::kInfinity, "Ledge", 3.5f},
      {Physics::kAllLayers, 3.0f, nullptr, 0.0f},
      {1u << 3, Physics::kInfinity, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, c.maxDistance, c.mask);
    ASSERT_EQ(found, c.hit != nullptr) << "mask " << c.mask;
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject()->name, c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
  }
  // Down onto the floor; a linecast stops at its end.
  RaycastHit down;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, -1, 0), down, 2.0f));
  EXPECT_EQ(down.collider->gameObject()->name, "Floor");
  EXPECT_NEAR(down.distance, 1.0f, 1e-3f);
  EXPECT_NEAR(down.normal.y, 1.0f, 1e-3f);
  EXPECT_FALSE(Physics::Linecast(Vec3(0, 1, 2.6f), Vec3(0, 1, 3.4f)));
  RaycastHit line;
  ASSERT_TRUE(Physics::Linecast(Vec3(0, 1, 2.6f), Vec3(0, 1, 3.6f), line));
  EXPECT_NEAR(line.distance, 0.9f, 1e-3f);
}

TEST(PhysicsQuery, CastsIgnoreTheColliderHoldingTheOrigin) {
  TestWorld w;
  Row row(w);
  // From inside the ledge: the ray leaves it and hits the wall behind.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 4), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, row.wall);
  // A character's own capsule, on its body, around the ray's origin.
  GameObject* hero = w.Create("Hero");
  hero->transform()->SetPosition(Vec3(0, 0, 0.5f));
  auto* capsule = hero->AddComponent<CapsuleCollider>();
  capsule->center = Vec3(0, 0.9f, 0);
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  auto* rb = hero->AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1.4f, 0.5f), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, row.climbable);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1.4f, 0.5f), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
  // From outside, the same capsule is hit, and the hit knows its body.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -2), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, capsule);
  EXPECT_NEAR(hit.distance, 2.5f - 0.3f, 1e-3f);
  EXPECT_EQ(hit.rigidbody(), rb);
  EXPECT_EQ(hit.transform(), hero->transform());
  // A sphere cast that starts overlapping the ledge passes it by.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 1, 3.2f), 0.4f, Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, row.wall);
  EXPECT_NEAR(hit.distance, 5.5f - 3.2f - 0.4f, 0.01f);
}

TEST(PhysicsQuery, SphereAndCapsuleCasts) {
  TestWorld w;
  Row row(w);
  RaycastHit hit;
  // A ball dropped onto the floor touches it after falling 3 - 0.25.
  ASSERT_TRUE(Physics::SphereCast(Vec3(8, 3, 0), 0.25f, Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
  EXPECT_NEAR(hit.distance, 2.75f, 0.01f);
  EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // A capsule lying across the hero's path (the climbing probe) swept forward
  // and upward, against the climbable layer only.
  const Vec3 a(-0.5f, 1, 0), b(0.5f, 1, 0);
  ASSERT_TRUE(Physics::CapsuleCast(a, b, 0.4f, Vec3(0, 0, 1), hit, 10.0f, 1u << 9));
  EXPECT_EQ(hit.collider, row.climbable);
  EXPECT_NEAR(hit.distance, 3.5f - 0.4f, 0.01f);
  EXPECT_FALSE(Physics::CapsuleCast(a, b, 0.4f, Vec3(0, 0, 1), hit, 3.0f, 1u << 9));
  // Upright, the capsule is taller: a beam above the ray's reach is found.
  StaticBox(w, "Beam", Vec3(-8, 2.6f, 3), Vec3(2, 0.2f, 0.2f));
  EXPECT_FALSE(Physics::SphereCast(Vec3(-8, 1, 0), 0.3f, Vec3(0, 0, 1), hit, 5.0f));
  ASSERT_TRUE(Physics::CapsuleCast(Vec3(-8, 1, 0), Vec3(-8, 2.2f, 0), 0.3f, Vec3(0, 0, 1), hit, 5.0f));
  EXPECT_EQ(hit.collider->gameObject()->name, "Beam");
}

TEST(PhysicsQuery, CompoundChildrenAndColliderChanges) {
  TestWorld w;
  GameObject* cart = w.Create("Cart");
  cart->transform()->SetPosition(Vec3(0, 5, 0));
  auto* rb = cart->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  GameObject* front = w.Create("Front", cart->transform());
  front->transform()->SetLocalPosition(Vec3(0, 0, 1));
  front->layer = 4;
  auto* frontBox = front->AddComponent<BoxCollider>();
  GameObject* back = w.Create("Back", cart->transform());
  back->transform()->SetLocalPosition(Vec3(0, 0, -1));
  auto* backBox = back->AddComponent<BoxCollider>();
  RaycastHit hit;
  // Found before any step, each child by its own name and layer.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 1), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, frontBox);
  EXPECT_EQ(hit.rigidbody(), rb);
  EXPECT_EQ(hit.transform(), cart->transform());
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, -1), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, backBox);
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, 1), Vec3(0, -1, 0), hit, 100.0f, ~(1u << 4)));
  // A disabled collider is gone at once; a trigger flag takes effect at the next step.
  frontBox->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, 1), Vec3(0, -1, 0), hit));
  backBox->isTrigger = true;
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 10, -1), Vec3(0, -1, 0), hit));
  w.Step(2);
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 10, -1), Vec3(0, -1, 0), hit));
  frontBox->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 10, 1), Vec3(0, -1, 0), hit));
  // Bounds follow the Transform.
  const Bounds bounds = frontBox->bounds();
  EXPECT_NEAR(bounds.min.z, 0.5f, 1e-4f);
  EXPECT_NEAR(bounds.max.y, 5.5f, 1e-4f);
}

}  // namespace
}  // namespace kage
