/*
 * Walks NavMeshAgent components frame by frame over a small level and checks their route, speed,
 * facing and resting place. The level is a 40 m floor with its top at y = 0 and, unless left out,
 * a 10 m wall through the origin. SetUp builds the mesh on the current NavigationSystem, Spawn
 * adds an agent, SetDestination plans a path and world.Step() moves the agent along it. The level
 * and the clearance measure share the wall's half sizes, so both describe the same box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation_system.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

constexpr float kWallHalfX = 0.25f, kWallHalfZ = 5.0f;

// Ground-plane distance from p to the wall's footprint.
float DistanceToWall(const Vec3& p) {
  // Each axis counts only what lies beyond the half size, so a point on or inside the footprint
  // gives 0. For (3, 0, 7) the parts are 2.75 and 2, a distance of 3.4.
  const float dx = std::max(std::fabs(p.x) - kWallHalfX, 0.0f), dz = std::max(std::fabs(p.z) - kWallHalfZ, 0.0f);
  return std::sqrt(dx * dx + dz * dz);
}

NavMeshBuilder Level(bool withWall = true) {
  NavMeshBuilder b;
  b.AddBox(Vec3(0, -0.5f, 0), Vec3(20, 0.5f, 20));
  if (withWall) b.AddBox(Vec3(0, 1, 0), Vec3(kWallHalfX, 1, kWallHalfZ));
  return b;
}

class NavAgentTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use nav without
  // checking it again.
  void SetUp() override {
    nav = NavigationSystem::Current();
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->BuildNavMesh(Level()));
  }

  NavMeshAgent* Spawn(const Vec3& at) {
    GameObject* go = world.Create("Walker");
    go->transform()->SetPosition(at);
    return go->AddComponent<NavMeshAgent>();
  }

  // Steps until the agent stands still (or the time runs out); returns the seconds taken.
  float WalkUntilStill(NavMeshAgent* a, float maxSeconds = 20.0f) {
    float t = 0.0f;
    // The step comes before the check because an agent that has just been given a destination has
    // not moved yet and would pass for finished.
    do {
      world.Step();
      t += static_cast<float>(TestWorld::kFrame);
    } while (glm::length(a->velocity()) > 0.0f && t < maxSeconds);
    return t;
  }

  TestWorld world;
  NavigationSystem* nav = nullptr;
};

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsAtTheDestination) {
  NavMeshAgent* a = Spawn(Vec3(-5, 0, 0));
  const Vec3 goal(5, 0, 0);
  ASSERT_TRUE(a->SetDestination(goal));
  EXPECT_TRUE(a->hasPath());
  EXPECT_FALSE(a->pathPending());
  const float planned = a->remainingDistance();
  // Straight through the wall would be 10 m, while hugging its end at z = 5 takes about 14.3 m.
  EXPECT_GT(planned, 10.5f);  // the way round, not through
  EXPECT_LT(planned, 22.0f);

  Transform* t = a->transform();
  Vec3 last = t->position();
  float walked = 0.0f, previousRemaining = planned;
  for (int frame = 0; frame < 60 * 20 && a->remainingDistance() > NavMeshAgent::kArrivalDistance; ++frame) {
    world.Step();
    const Vec3 p = t->position();
    walked += glm::length(p - last);
    last = p;
    ASSERT_GE(DistanceToWall(p), 0.15f) << "at frame " << frame << ": " << p.x << "," << p.z;
    // Walking along the path may not lengthen what is left of it; the millimetre allows for
    // rounding.
    ASSERT_LE(a->remainingDistance(), previousRemaining + 1e-3f);
    previousRemaining = a->remainingDistance();
    ASSERT_LE(glm::length(a->velocity()), a->speed + 1e-3f);
  }
  EXPECT_LE(a->remainingDistance(), NavMeshAgent::kArrivalDistance);
  EXPECT_NEAR(glm::length(t->position() - goal), 0.0f, 0.03f);
  // The steps add up to the planned length only if the agent neither cuts corners nor wanders off
  // the path.
  EXPECT_NEAR(walked, planned, 0.2f);
  // Arriving does not drop the path, so the remaining distance stays finite.
  EXPECT_TRUE(a->hasPath());

  // Arrived: it stays put and reports no motion.
  world.Step(30);
  EXPECT_EQ(t->position(), last);
  EXPECT_EQ(a->velocity(), Vec3(0.0f));
}

TEST_F(NavAgentTest, ChasesATargetThatMovesEveryFrame) {
  NavMeshAgent* a = Spawn(Vec3(-3, 0, 0));
  a->stoppingDistance = 1.5f;
  // The target walks along the far side of the wall and round its end.
  Vec3 target(3, 0, -3);
  for (int frame = 0; frame < 60 * 8; ++frame) {
    target.z = std::min(target.z + 0.02f, 7.0f);
    // The target keeps x = 3 until z = 6, then moves back six metres in x for each metre in z.
    // Over 480 frames z climbs from -3 to about 6.6, so x ends near -0.6, beyond the wall's end.
    target.x = target.z > 6.0f ? 3.0f - (target.z - 6.0f) * 6.0f : 3.0f;
    ASSERT_TRUE(a->SetDestination(target));
    world.Step();
    ASSERT_GE(DistanceToWall(a->transform()->position()), 0.15f) << "frame " << frame;
  }
  world.Step(60);
  EXPECT_LE(a->remainingDistance(), 1.5f);
  // By now no wall stands between agent and target, so the path is one straight leg and its length
  // equals the direct distance.
  EXPECT_NEAR(glm::length(a->transform()->position() - a->destination()), a->remainingDistance(), 0.05f);
}

TEST_F(NavAgentTest, StopsWithinItsStoppingDistance) {
  for (float stop : {0.0f, 1.0f, 1.5f, 2.5f}) {
    SCOPED_TRACE(stop);
    NavMeshAgent* a = Spawn(Vec3(-10, 0, -10));
    a->stoppingDistance = stop;
    const Vec3 goal(-10, 0, 0);
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_NEAR(a->remainingDistance(), 10.0f, 0.05f);  // open floor: the straight line
    WalkUntilStill(a);
    const float left = a->remainingDistance();
    // With a stopping distance of 0 the arrival distance takes over as the limit, since an agent
    // counts as arrived slightly short of the goal.
    EXPECT_LE(left, std::max(stop, NavMeshAgent::kArrivalDistance));
    EXPECT_GE(left, stop - 0.05f);  // it does not walk on past where it may stop
    EXPECT_NEAR(glm::length(a->transform()->position() - goal), left, 0.02f);
    Destroy(a->gameObject());
    world.Step();
  }
}

TEST_F(NavAgentTest, TurnsTowardItsMotionAtItsAngularSpeed) {
  NavMeshAgent* a = Spawn(Vec3(-10, 0, -10));
  a->angularSpeed = 90.0f;  // facing +Z, walking +X: a quarter turn takes a second
  ASSERT_TRUE(a->SetDestination(Vec3(10, 0, -10)));
  world.Step(30);
  const Vec3 f = a->transform()->forward();
  // Taking x over z measures the angle from +Z toward +X, which matches yaw. Thirty frames are
  // half a second, and 0.5 * 90 = 45.
  EXPECT_NEAR(std::atan2(f.x, f.z) * math::kRad2Deg, 45.0f, 2.0f);
  world.Step(60);
  EXPECT_NEAR(glm::dot(a->transform()->forward(), math::kRight), 1.0f, 1e-3f);
}

TEST_F(NavAgentTest, WithoutADestinationItNeverMoves) {
  // Spawned 0.2 m above the floor on purpose: an idle agent must not be snapped down to the mesh,
  // hence the exact comparisons below.
  NavMeshAgent* onMesh = Spawn(Vec3(3, 0.2f, 3));
  NavMeshAgent* offMesh = Spawn(Vec3(50, 3, 50));
  const Quat turn = math::Euler(0, 30, 0);
  onMesh->transform()->SetRotation(turn);
  world.Step(120);
  EXPECT_EQ(onMesh->transform()->position(), Vec3(3, 0.2f, 3));
  EXPECT_LT(math::Angle(onMesh->transform()->rotation(), turn), 1e-3f);
  EXPECT_EQ(offMesh->transform()->position(), Vec3(50, 3, 50));
  EXPECT_FALSE(onMesh->hasPath());
  // Without a path the distance is infinite, not 0, so an idle agent cannot be mistaken for one
  // that has arrived.
  EXPECT_TRUE(std::isinf(onMesh->remainingDistance()));
  EXPECT_TRUE(onMesh->isOnNavMesh());
  EXPECT_FALSE(offMesh->isOnNavMesh());

  // A destination that was dropped again leaves it standing too.
  ASSERT_TRUE(onMesh->SetDestination(Vec3(3, 0, -3)));
  onMesh->ResetPath();
  world.Step(60);
  EXPECT_EQ(onMesh->transform()->position(), Vec3(3, 0.2f, 3));
  EXPECT_TRUE(std::isinf(onMesh->remainingDistance()));

  // Off the mesh nothing can be planned.
  EXPECT_FALSE(offMesh->SetDestination(Vec3(0, 0, 8)));
  EXPECT_FALSE(offMesh->hasPath());
  world.Step(10);
  EXPECT_EQ(offMesh->transform()->position(), Vec3(50, 3, 50));
}

TEST_F(NavAgentTest, WarpPlacesOnTheMeshAndDropsThePath) {
  NavMeshAgent* a = Spawn(Vec3(-5, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 0)));
  world.Step(10);
  ASSERT_TRUE(a->Warp(Vec3(8, 1, 8)));
  // The requested height of 1 is dropped: the agent lands on the floor below the point.
  EXPECT_NEAR(glm::length(a->transform()->position() - Vec3(8, 0, 8)), 0.0f, 0.02f);
  EXPECT_FALSE(a->hasPath());
  EXPECT_TRUE(std::isinf(a->remainingDistance()));
  const Vec3 there = a->transform()->position();
  world.Step(30);
  EXPECT_EQ(a->transform()->position(), there);

  // Inside the wall: put beside it. Far off the mesh: refused, nothing moves.
  ASSERT_TRUE(a->Warp(Vec3(0, 0, 2)));
  EXPECT_GE(DistanceToWall(a->transform()->position()), 0.3f);
  const Vec3 beside = a->transform()->position();
  EXPECT_FALSE(a->Warp(Vec3(80, 0, 0)));
  EXPECT_EQ(a->transform()->position(), beside);

  // From the new place it plans again.
  ASSERT_TRUE(a->SetDestination(beside + Vec3(0, 0, 6)));
  EXPECT_NEAR(a->remainingDistance(), 6.0f, 0.05f);
}

TEST_F(NavAgentTest, StoppedOrDisabledAgentsHoldTheirPath) {
  NavMeshAgent* a = Spawn(Vec3(-10, 0, 5));
  ASSERT_TRUE(a->SetDestination(Vec3(-10, 0, -5)));
  world.Step(30);
  const float halfway = a->remainingDistance();
  const Vec3 at = a->transform()->position();

  // Stopping involves no braking: after 30 more frames the agent is exactly where it was before
  // the call, with its path kept for Resume.
  a->Stop();
  world.Step(30);
  EXPECT_TRUE(a->isStopped());
  EXPECT_EQ(a->transform()->position(), at);
  EXPECT_EQ(a->velocity(), Vec3(0.0f));
  EXPECT_FLOAT_EQ(a->remainingDistance(), halfway);
  a->Resume();
  world.Step(5);
  EXPECT_LT(a->remainingDistance(), halfway);

  a->SetEnabled(false);
  const Vec3 paused = a->transform()->position();
  world.Step(30);
  EXPECT_EQ(a->transform()->position(), paused);
  EXPECT_TRUE(a->hasPath());
  // Moved by hand while off: the distance reads from the new place as soon as it is back on.
  a->transform()->SetPosition(paused + Vec3(0, 0, 2));
  a->SetEnabled(true);
  // Read before any step, so the distance has to come from the transform's present position and
  // not from a value stored while walking.
  EXPECT_NEAR(a->remainingDistance(), glm::length(paused + Vec3(0, 0, 2) - Vec3(-10, 0, -5)), 0.05f);
  WalkUntilStill(a);
  EXPECT_LE(a->remainingDistance(), NavMeshAgent::kArrivalDistance);
}

TEST_F(NavAgentTest, AgentsPlanAgainWhenTheMeshChanges) {
  NavMeshAgent* a = Spawn(Vec3(-5, 0, 0));
  nav->SetNavMesh(nullptr);
  // The call reports failure but the destination is remembered, and the first step after a mesh
  // appears plans the path without another call.
  EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 0)));  // no mesh yet: kept for later
  world.Step(10);
  EXPECT_EQ(a->transform()->position(), Vec3(-5, 0, 0));

  ASSERT_TRUE(nav->BuildNavMesh(Level(true)));
  world.Step();
  EXPECT_TRUE(a->hasPath());
  EXPECT_GT(a->remainingDistance(), 10.5f);

  ASSERT_TRUE(nav->BuildNavMesh(Level(false)));  // the wall is gone: straight across now
  world.Step();
  // The straight line is 10 m, less the little covered in two frames from rest. That short walk
  // also explains why z is still near 0.
  EXPECT_LT(a->remainingDistance(), 10.0f);
  EXPECT_LT(std::fabs(a->transform()->position().z), 0.05f);
}

TEST_F(NavAgentTest, ReachableThroughTheTypeRegistry) {
  NavMeshAgent* a = Spawn(Vec3(-10, 0, -10));
  const TypeInfo* type = TypeRegistry::Find("NavMeshAgent");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(a->Type(), type);

  Value v;
  std::string err;
  struct Default {
    const char* field;
    double value;
  } defaults[] = {{"speed", 3.5}, {"stoppingDistance", 0.0}, {"angularSpeed", 120.0}, {"acceleration", 8.0}};
  for (const Default& d : defaults) {
    ASSERT_TRUE(TypeRegistry::GetField(*a, d.field, v, err)) << d.field << ": " << err;
    EXPECT_DOUBLE_EQ(v.f, d.value) << d.field;
  }
  ASSERT_TRUE(TypeRegistry::GetField(*a, "remainingDistance", v, err));
  EXPECT_TRUE(std::isinf(v.f));
  // The field can be read through the registry but refuses to be set.
  EXPECT_FALSE(TypeRegistry::SetField(*a, "remainingDistance", Value::Float(1.0), err));

  ASSERT_TRUE(TypeRegistry::SetField(*a, "speed", Value::Float(2.0), err));
  Value result;
  // The return value says whether the call itself went through; result holds what SetDestination
  // returned.
  ASSERT_TRUE(TypeRegistry::Call(*a, "SetDestination", {Value::Vector({-10, 0, 0})}, result, err)) << err;
  EXPECT_TRUE(result.b);
  ASSERT_TRUE(TypeRegistry::GetField(*a, "hasPath", v, err));
  EXPECT_TRUE(v.b);
  world.Step(60);
  // One second at 2 m/s, less what the speed-up ramp lost.
  EXPECT_NEAR(a->remainingDistance(), 10.0f - 2.0f + 2.0f * 2.0f / (2.0f * 8.0f), 0.05f);

  // A copy takes the settings but not the walk.
  GameObject* copy = Instantiate(*a->gameObject(), Vec3(5, 0, 5), Quat(1, 0, 0, 0));
  auto* twin = copy->GetComponent<NavMeshAgent>();
  ASSERT_NE(twin, nullptr);
  EXPECT_FLOAT_EQ(twin->speed, 2.0f);
  // A destination carried over by the copy would show up as movement during these frames.
  world.Step(30);
  EXPECT_FALSE(twin->hasPath());
  EXPECT_EQ(copy->transform()->position(), Vec3(5, 0, 5));
}

}  // namespace
}  // namespace kage
