#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"

namespace kage {
namespace {

// A 40 m square floor whose top is at y = 0.
void AddFloor(NavMeshBuilder& b, float top = 0.0f) { b.AddBox(Vec3(0, top - 0.5f, 0), Vec3(20, 0.5f, 20)); }

// Segment a-b crosses the axis-aligned rectangle |x - cx| < hx, |z - cz| < hz (in the ground plane).
bool CrossesRect(Vec3 a, Vec3 b, float cx, float cz, float hx, float hz) {
  for (int k = 0; k <= 100; ++k) {
    const Vec3 p = a + (b - a) * (k / 100.0f);
    if (std::fabs(p.x - cx) < hx && std::fabs(p.z - cz) < hz) return true;
  }
  return false;
}

TEST(NavMeshBuild, SurfaceHeightsFollowTheGeometry) {
  NavMeshBuilder b;
  AddFloor(b);
  b.AddBox(Vec3(5, 0.15f, 5), Vec3(2, 0.15f, 2));  // a step up to 0.3 m
  b.AddBox(Vec3(-6, 0.5f, -6), Vec3(3, 1.5f, 3));  // a 2 m block: its top is walkable too
  std::string error;
  auto mesh = b.Build({}, &error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_GT(mesh->polygonCount(), 0);

  struct Case {
    Vec3 probe;
    float surface;
  } cases[] = {{{0, 0.5f, 0}, 0.0f}, {{10, -0.3f, -10}, 0.0f}, {{5, 0.6f, 5}, 0.3f}, {{-6, 2.5f, -6}, 2.0f}};
  for (const Case& c : cases) {
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition(c.probe, 1.0f, hit)) << c.probe.x << "," << c.probe.z;
    EXPECT_NEAR(hit.position.y, c.surface, 0.02f) << c.probe.x << "," << c.probe.z;
    EXPECT_NEAR(hit.position.x, c.probe.x, 0.01f);
    EXPECT_NEAR(hit.distance, glm::length(hit.position - c.probe), 1e-4f);
  }
}

TEST(NavMeshBuild, SamplingRespectsTheRadiusAndTheSearchDistance) {
  NavMeshBuilder b;
  AddFloor(b);
  b.AddBox(Vec3(0, 1, 0), Vec3(0.25f, 1, 5), math::Euler(0, 90, 0));  // a wall along X after the turn
  auto mesh = b.Build();
  ASSERT_TRUE(mesh);
  const float radius = NavMeshBuildSettings{}.agentRadius;

  NavMeshHit hit;
  // Inside the turned wall: pushed out across it, at least one agent radius from its face.
  ASSERT_TRUE(mesh->SamplePosition(Vec3(3, 0, 0.1f), 2.0f, hit));
  EXPECT_GE(std::fabs(hit.position.z), 0.25f + radius - 0.05f);
  EXPECT_NEAR(hit.position.x, 3.0f, 0.3f);
  // Where the wall would stand unturned there is open floor.
  ASSERT_TRUE(mesh->SamplePosition(Vec3(0.1f, 0, 3), 0.5f, hit));
  EXPECT_NEAR(hit.position.x, 0.1f, 0.01f);
  // Beyond the search distance, or far off the floor, there is nothing.
  EXPECT_FALSE(mesh->SamplePosition(Vec3(3, 0, 0.1f), 0.2f, hit));
  EXPECT_FALSE(hit.hit);
  EXPECT_FALSE(mesh->SamplePosition(Vec3(60, 0, 0), 5.0f, hit));
  EXPECT_FALSE(mesh->SamplePosition(Vec3(0, 0, 0), -1.0f, hit));
}

TEST(NavMeshBuild, FailsWithAReasonWhenNothingIsWalkable) {
  NavMeshBuilder empty;
  std::string error;
  EXPECT_FALSE(empty.Build({}, &error));
  EXPECT_FALSE(error.empty());

  // One upright quad: solid, but no floor anywhere.
  NavMeshBuilder wall;
  const std::vector<Vec3> v = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  const std::vector<int> tris = {0, 1, 2, 0, 2, 3, 0, 2, 99};  // the last triangle names a missing vertex
  wall.AddTriangles(v, tris);
  EXPECT_EQ(wall.triangleCount(), 2u);
  error.clear();
  EXPECT_FALSE(wall.Build({}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(NavMeshBuild, TrianglesFacingDownAreNotFloor) {
  const std::vector<Vec3> v = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  for (bool up : {true, false}) {
    NavMeshBuilder b;
    // cross(b - a, c - a) points up for 0, 3, 2 and down for 0, 1, 2.
    const std::vector<int> tris = up ? std::vector<int>{0, 3, 2, 0, 2, 1} : std::vector<int>{0, 1, 2, 0, 2, 3};
    b.AddTriangles(v, tris);
    EXPECT_EQ(b.Build() != nullptr, up) << (up ? "up" : "down");
  }
}

TEST(NavMeshBuild, TheMeshDoesNotDependOnTheThreadCount) {
  NavMeshBuilder b;
  AddFloor(b);
  for (int k = 0; k < 12; ++k)
    b.AddBox(Vec3(-15.0f + 2.7f * k, 0.75f, (k % 3 - 1) * 6.0f), Vec3(0.6f, 0.75f, 2.0f), math::Euler(0, 17.0f * k, 0));
  NavMeshBuildSettings settings;
  settings.tileSize = 32;  // many tiles, so the threads share them
  std::vector<Vec3> first;
  int polys = -1;
  for (int threads : {1, 3, 8}) {
    settings.threads = threads;
    auto mesh = b.Build(settings);
    ASSERT_TRUE(mesh);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath(Vec3(-18, 0, -18), Vec3(18, 0, 18), path));
    if (polys < 0) {
      polys = mesh->polygonCount();
      first = path.corners;
      continue;
    }
    EXPECT_EQ(mesh->polygonCount(), polys) << threads;
    EXPECT_EQ(path.corners, first) << threads;
  }
}

TEST(NavMeshPathQuery, GoesAroundAWallAndReportsUnreachableEnds) {
  NavMeshBuilder b;
  AddFloor(b);
  b.AddBox(Vec3(0, 1, 0), Vec3(0.25f, 1, 5));      // wall across the straight line
  b.AddBox(Vec3(12, 1.5f, 12), Vec3(2, 1.5f, 2));  // a 3 m block: its top cannot be reached
  b.AddSphere(Vec3(-10, 0, 10), 1.5f);             // round obstacles block too
  b.AddCapsule(Vec3(10, 0, -10), math::Euler(0, 0, 90), 0.5f, 2.0f);
  auto mesh = b.Build();
  ASSERT_TRUE(mesh);

  NavMeshPath path;
  ASSERT_TRUE(mesh->CalculatePath(Vec3(-5, 0, 0), Vec3(5, 0, 0), path));
  EXPECT_EQ(path.status, NavMeshPath::Status::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_GT(path.Length(), 10.5f);
  EXPECT_NEAR(path.corners.back().x, 5.0f, 0.01f);
  for (size_t k = 1; k < path.corners.size(); ++k)
    EXPECT_FALSE(CrossesRect(path.corners[k - 1], path.corners[k], 0, 0, 0.25f, 5.0f)) << "leg " << k;

  struct Round {
    Vec3 center;
    float hx, hz;  // footprint half sizes
  } rounds[] = {{{-10, 0, 10}, 1.5f, 1.5f}, {{10, 0, -10}, 2.5f, 0.5f}};
  for (const Round& r : rounds) {
    ASSERT_TRUE(mesh->CalculatePath(r.center - Vec3(4, 0, 0), r.center + Vec3(4, 0, 0), path));
    for (size_t k = 1; k < path.corners.size(); ++k)
      EXPECT_FALSE(CrossesRect(path.corners[k - 1], path.corners[k], r.center.x, r.center.z, r.hx - 0.1f, r.hz - 0.1f));
  }

  // The top of the tall block is mesh, but no path climbs to it.
  ASSERT_TRUE(mesh->CalculatePath(Vec3(0, 0, 8), Vec3(12, 3, 12), path));
  EXPECT_EQ(path.status, NavMeshPath::Status::Partial);
  EXPECT_NEAR(path.corners.back().y, 0.0f, 0.05f);
  EXPECT_LT(glm::length(Vec3(path.corners.back().x - 12, 0, path.corners.back().z - 12)), 3.0f);

  EXPECT_FALSE(mesh->CalculatePath(Vec3(-5, 0, 0), Vec3(80, 0, 0), path));
  EXPECT_EQ(path.status, NavMeshPath::Status::Invalid);
  EXPECT_TRUE(path.corners.empty());
}

}  // namespace
}  // namespace kage
