// The global layer-pair switch: off drops existing pairs at once, on finds
// pairs again even for bodies that have gone to sleep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

class TriggerLog : public Behaviour {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider& other) override { events.push_back("Enter:" + other.gameObject()->name); }
  void OnTriggerExit(Collider& other) override { events.push_back("Exit:" + other.gameObject()->name); }
};

GameObject* StaticBox(TestWorld& w, const std::string& name, Vec3 position, Vec3 size, int layer) {
  GameObject* go = w.Create(name);
  go->layer = layer;
  go->transform()->SetPosition(position);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

TEST(PhysicsLayers, MatrixIsSymmetricAndStartsAllOn) {
  TestWorld w;
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  Physics::IgnoreLayerCollision(9, 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  EXPECT_EQ(Physics::GetLayerCollisionMask(8), ~(1u << 9));
  Physics::IgnoreLayerCollision(8, 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 8));
  Physics::IgnoreLayerCollision(32, 8);  // out of range: ignored
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(32, 8));
  // A new world is a new run.
  TestWorld fresh;
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
}

TEST(PhysicsLayers, SwitchingOffDropsExistingPairs) {
  TestWorld w;
  StaticBox(w, "Ground", Vec3(0, -3.5f, 0), Vec3(20, 1, 20), 0);
  StaticBox(w, "Ledge", Vec3(0, -0.5f, 0), Vec3(4, 1, 4), 9);
  GameObject* zone = StaticBox(w, "Zone", Vec3(0, 0.5f, 0), Vec3(2, 1, 2), 9);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* crate = w.Create("Crate");
  crate->layer = 8;
  crate->transform()->SetPosition(Vec3(0, 0.5f, 0));
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  auto* log = crate->AddComponent<TriggerLog>();
  w.StepSeconds(1.0);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
  EXPECT_EQ(log->events, std::vector<std::string>{"Enter:Zone"});

  Physics::IgnoreLayerCollision(8, 9);
  w.StepSeconds(1.5);
  // Through the ledge and out of the zone, onto the ground below.
  EXPECT_NEAR(crate->transform()->position().y, -2.5f, 0.02f);
  EXPECT_EQ(log->events, (std::vector<std::string>{"Enter:Zone", "Exit:Zone"}));

  // Other pairs of the same layers are untouched.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 0));
}

TEST(PhysicsLayers, SwitchingOnFindsPairsOfSleepingBodies) {
  TestWorld w;
  Physics::IgnoreLayerCollision(8, 9);
  StaticBox(w, "Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), 0);
  GameObject* zone = StaticBox(w, "Zone", Vec3(0, 0.4f, 0), Vec3(2, 0.8f, 2), 9);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  GameObject* crate = w.Create("Crate");
  crate->layer = 8;
  crate->transform()->SetPosition(Vec3(0, 0.5f, 0));
  crate->AddComponent<BoxCollider>();
  auto* rb = crate->AddComponent<Rigidbody>();
  // A floating lid on layer 9 overlaps the crate's top by 0.1 m; with 8-9 off neither minds.
  GameObject* lid = w.Create("Lid");
  lid->layer = 9;
  lid->transform()->SetPosition(Vec3(0, 1.0f, 0));
  lid->AddComponent<BoxCollider>()->size = Vec3(1, 0.2f, 1);
  auto* lidBody = lid->AddComponent<Rigidbody>();
  lidBody->SetUseGravity(false);
  w.StepSeconds(3.0);
  ASSERT_TRUE(rb->IsSleeping());
  ASSERT_TRUE(lidBody->IsSleeping());
  EXPECT_TRUE(zoneLog->events.empty());

  Physics::IgnoreLayerCollision(8, 9, false);
  w.Step(3);
  EXPECT_EQ(zoneLog->events, std::vector<std::string>{"Enter:Crate"});
  w.StepSeconds(1.0);
  // And the two solids push apart.
  EXPECT_GT(lid->transform()->position().y, 1.1f - 0.02f);
}

}  // namespace
}  // namespace kage
