#pragma once
// Collects walkable level geometry (world-space triangles) and turns it into a
// NavMesh with Recast.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace kage {

class NavMesh;
class Scene;
class Transform;

// Build parameters in metres and degrees. The agent values shape the mesh:
// it keeps agentRadius away from walls and skips gaps under agentHeight.
struct NavMeshBuildSettings {
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;   // steps up to this height are walkable
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.2f;        // horizontal voxel size
  float cellHeight = 0.1f;      // vertical voxel size; heights on the mesh are this accurate
  float minRegionArea = 4.0f;   // square metres: islands smaller than this are dropped
  float mergeRegionArea = 20.0f;
  float maxEdgeLength = 12.0f;
  float maxSimplificationError = 1.3f;  // in cells
  float detailSampleDistance = 6.0f;    // in cells
  float detailSampleMaxError = 1.0f;    // in cell heights
  int tileSize = 96;                    // cells along a tile's side; tiles build on several threads
  int threads = 0;                      // 0: one per core, at most 8; the mesh is the same for any count
};

class NavMeshBuilder {
 public:
  // Triangles a, b, c face the way of cross(b - a, c - a); only upward faces are walkable.
  void AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices);
  void AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0));
  void AddSphere(const Vec3& center, float radius);
  // A capsule whose cap spheres sit halfHeight either side of center along the rotated Y axis.
  void AddCapsule(const Vec3& center, const Quat& rotation, float radius, float halfHeight);
  // Every enabled, solid collider of the active objects of the scene (or under levelRoot only)
  // that no enabled Rigidbody carries. Returns how many colliders were added.
  int AddStaticColliders(const Scene& scene, const Transform* levelRoot = nullptr);
  void Clear();

  // Triangles as added, boxes and round shapes included (upright boxes are filled as solid columns).
  size_t triangleCount() const { return indices_.size() / 3 + 12 * columns_.size(); }

  // Null (and a message in error) when the geometry holds nothing walkable or Recast fails.
  std::unique_ptr<NavMesh> Build(const NavMeshBuildSettings& settings = {}, std::string* error = nullptr) const;

 private:
  // An upright box: voxelised as a solid column per cell, so nothing walkable is left inside it.
  struct Column {
    Vec3 center;
    Vec3 halfExtents;   // along the box's own x and z (turned about Y only) and y
    Vec2 axisX, axisZ;  // the box's x and z axes in the ground plane
  };
  struct TileBuild;

  size_t vertexCount() const { return vertices_.size() / 3; }
  int AddVertex(const Vec3& v);
  // Adds triangle a, b, c turned so that it faces along outward.
  void AddFacing(int a, int b, int c, const Vec3& outward);

  std::vector<float> vertices_;  // x, y, z per vertex, as Recast reads them
  std::vector<int> indices_;
  std::vector<Column> columns_;
};

}  // namespace kage
