// The navmesh of a scene's static colliders, and agents that carry rigid bodies.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

// Holds a floor and a wall under one level object, which serves as the root when a mesh is built
// from the scene. The mesh is not built in SetUp because a test may add more colliders first.
class NavSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    level = world.Create("Level");
    Box("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    Box("Wall", Vec3(0, 1, 0), Vec3(0.5f, 2, 10));
  }

  BoxCollider* Box(const std::string& name, Vec3 at, Vec3 size, Transform* parent = nullptr) {
    GameObject* go = world.Create(name, parent ? parent : level->transform());
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    // The collider takes full sizes, unlike NavMeshBuilder::AddBox, which takes half sizes: a
    // floor 1 m thick centred at y = -0.5 has its top at 0.
    box->size = size;
    return box;
  }

  // A character: capsule from its feet up, a body that does not tip over.
  Rigidbody* Walker(Vec3 at, NavMeshAgent** agent) {
    // Created outside the level object, so a mesh built from that root does not count the walker's
    // own capsule as an obstacle.
    GameObject* go = world.Create("Walker");
    go->transform()->SetPosition(at);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    // Half the height of 1.8 puts the capsule's bottom at the object's origin, the point the agent
    // keeps on the floor.
    capsule->center = Vec3(0, 0.9f, 0);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->freezeRotation = true;
    *agent = go->AddComponent<NavMeshAgent>();
    return rb;
  }

  TestWorld world;
  GameObject* level = nullptr;
};

TEST_F(NavSceneTest, OnlySolidStaticCollidersOfTheLevelShapeTheMesh) {
  Box("Trigger", Vec3(-8, 1, 8), Vec3(4, 2, 4))->isTrigger = true;
  Box("Disabled", Vec3(8, 1, 8), Vec3(4, 2, 4))->SetEnabled(false);
  Box("Inactive", Vec3(8, 1, -8), Vec3(4, 2, 4))->gameObject()->SetActive(false);
  GameObject* crate = world.Create("Crate", level->transform());
  // The body sits on the parent and the collider on the child, so the box must be left out because
  // of a body further up the hierarchy.
  crate->AddComponent<Rigidbody>();
  Box("CrateSide", Vec3(-8, 1, -8), Vec3(4, 2, 4), crate->transform());
  // The unit box becomes 4 by 2 by 4 m through its transform, so the mesh is right only if scale
  // is applied to the collider's size.
  Box("Scaled", Vec3(0, 1, 14), Vec3(1, 1, 1))->transform()->SetLocalScale(Vec3(4, 2, 4));
  GameObject* pillar = world.Create("Pillar", level->transform());
  pillar->transform()->SetPosition(Vec3(12, 1.5f, 0));
  pillar->AddComponent<CapsuleCollider>()->radius = 1.0f;
  GameObject* ball = world.Create("Ball", level->transform());
  ball->transform()->SetPosition(Vec3(-12, 0.5f, 0));
  ball->AddComponent<SphereCollider>()->radius = 1.5f;
  GameObject* elsewhere = world.Create("Elsewhere");
  elsewhere->transform()->SetPosition(Vec3(0, 1, -14));
  elsewhere->AddComponent<BoxCollider>()->size = Vec3(4, 2, 4);

  NavMeshBuilder levelOnly, everything;
  EXPECT_EQ(levelOnly.AddStaticColliders(world.scene(), level->transform()), 5);  // floor, wall, scaled, pillar, ball
  // Without a root the whole scene counts, which adds the box under Elsewhere.
  EXPECT_EQ(everything.AddStaticColliders(world.scene()), 6);

  std::string error;
  auto mesh = NavMesh::BuildFromScene(world.scene(), level->transform(), {}, &error);
  ASSERT_TRUE(mesh) << error;
  struct Probe {
    const char* what;
    Vec3 at;
    bool walkable;
  } probes[] = {
      {"open floor", {6, 0, 4}, true}, {"trigger", {-8, 0, 8}, true}, {"disabled", {8, 0, 8}, true},
      {"inactive", {8, 0, -8}, true},  {"body", {-8, 0, -8}, true},   {"other root", {0, 0, -14}, true},
      {"wall", {0, 0, 3}, false},      {"scaled", {0, 0, 14}, false}, {"capsule", {12, 0, 0}, false},
      {"sphere", {-12, 0, 0}, false},
  };
  // The wall's face is just 0.25 m from its probe, within the 0.3 m search. The probe still finds
  // nothing because the mesh stays an agent radius away from solid faces.
  for (const Probe& p : probes) {
    NavMeshHit hit;
    EXPECT_EQ(mesh->SamplePosition(p.at, 0.3f, hit), p.walkable) << p.what;
  }
  // Nothing is left walkable inside a solid box, even where its top is out of reach.
  NavMeshHit hit;
  // The box spans y 0 to 2 and its sides are 2 m away. A reach of 0.9 m covers the floor beneath
  // it but not the top, so a hit would mean floor was left inside the box.
  EXPECT_FALSE(mesh->SamplePosition(Vec3(0, 0.5f, 14), 0.9f, hit));
}

TEST_F(NavSceneTest, AMovingAgentHoldsItsBodyKinematicAndHandsItBack) {
  auto* nav = NavigationSystem::Current();
  ASSERT_TRUE(nav->BuildNavMesh(world.scene(), level->transform()));
  // Both starting states are needed: releasing the body by simply clearing the kinematic flag
  // would pass the first round and fail the second.
  for (bool kinematicBefore : {false, true}) {
    SCOPED_TRACE(kinematicBefore);
    NavMeshAgent* agent = nullptr;
    Rigidbody* rb = Walker(Vec3(-5, 0.05f, -7), &agent);
    rb->SetKinematic(kinematicBefore);
    world.StepSeconds(0.5);  // settle on the floor
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, -3)));
    bool heldAll = true;
    int frames = 0;
    for (; frames < 60 * 10 && agent->remainingDistance() > NavMeshAgent::kArrivalDistance; ++frames) {
      world.Step();
      // The body may be handed back in the very frame of arrival, so it has to be kinematic only
      // while there is distance left.
      heldAll = heldAll && (rb->isKinematic() || agent->remainingDistance() <= NavMeshAgent::kArrivalDistance);
    }
    EXPECT_TRUE(heldAll);
    EXPECT_EQ(rb->isKinematic(), kinematicBefore);  // given back as it was
    const Vec3 arrived = agent->transform()->position();
    EXPECT_NEAR(glm::length(arrived - Vec3(5, 0, -3)), 0.0f, 0.05f);
    world.StepSeconds(1.0);  // the body stands where the agent left it
    EXPECT_NEAR(glm::length(agent->transform()->position() - arrived), 0.0f, 0.05f);
    Destroy(agent->gameObject());
    world.Step();
  }
}

TEST_F(NavSceneTest, WarpTeleportsTheBody) {
  auto* nav = NavigationSystem::Current();
  ASSERT_TRUE(nav->BuildNavMesh(world.scene(), level->transform()));
  NavMeshAgent* agent = nullptr;
  Rigidbody* rb = Walker(Vec3(-5, 0.05f, -7), &agent);
  world.StepSeconds(0.5);
  // The straight line from (-5, -7) to (5, 7) runs through the origin, in the middle of the wall.
  ASSERT_TRUE(agent->Warp(Vec3(5, 0, 7)));  // across the wall: a sweep would be stopped by it
  world.StepSeconds(0.5);
  EXPECT_NEAR(glm::length(agent->transform()->position() - Vec3(5, 0, 7)), 0.0f, 0.05f);
  EXPECT_FALSE(rb->isKinematic());
  // The jump must not be turned into speed, or the body would slide away from where it was put.
  EXPECT_LT(glm::length(rb->velocity()), 0.1f);
}

}  // namespace
}  // namespace kage
