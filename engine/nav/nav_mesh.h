#pragma once
// A built navigation mesh (a grid of Detour tiles) and the queries game code uses.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/nav/nav_mesh_builder.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace kage {

struct NavMeshHit {
  Vec3 position{0.0f};
  float distance = std::numeric_limits<float>::infinity();
  bool hit = false;
};

struct NavMeshPath {
  enum class Status { Complete, Partial, Invalid };
  Status status = Status::Invalid;
  std::vector<Vec3> corners;  // start and end included
  float Length() const;
};

class Scene;
class Transform;

class NavMesh {
 public:
  static constexpr int kMaxPathPolys = 512;

  // From the static colliders of the scene, or of one level under levelRoot (NavMeshBuilder::AddStaticColliders).
  static std::unique_ptr<NavMesh> BuildFromScene(const Scene& scene, const Transform* levelRoot = nullptr,
                                                 const NavMeshBuildSettings& settings = {},
                                                 std::string* error = nullptr);

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Engine side (the builder): Detour tiles of tileWidth metres on a grid from origin, added in
  // order; the mesh takes every data block, even on failure (then null and a message).
  struct Tile {
    unsigned char* data = nullptr;
    int size = 0;
  };
  static std::unique_ptr<NavMesh> FromTiles(const Vec3& origin, float tileWidth, int maxPolysPerTile,
                                            std::vector<Tile>& tiles, const NavMeshBuildSettings& settings,
                                            std::string* error = nullptr);

  // The nearest point on the mesh within maxDistance of point.
  bool SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit) const;
  // A path between the mesh points nearest to from and to. Partial when to cannot be reached:
  // the path then ends at the reachable point closest to it. False when either end is off the mesh.
  bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const;

  int polygonCount() const { return polygonCount_; }
  Vec3 boundsMin() const { return boundsMin_; }
  Vec3 boundsMax() const { return boundsMax_; }
  const NavMeshBuildSettings& settings() const { return settings_; }

  // Engine side (agents): the raw query, its filter, and the nearest polygon within halfExtents.
  dtNavMeshQuery* query() const { return query_; }
  const dtQueryFilter* filter() const { return filter_.get(); }
  bool FindNearest(const Vec3& point, const Vec3& halfExtents, uint32_t& polyRef, Vec3& nearest) const;
  // Corners of the straight path along polys from start to end; returns the count written.
  int StraightPath(const Vec3& start, const Vec3& end, const uint32_t* polys, int polyCount, Vec3* corners,
                   int maxCorners) const;

 private:
  NavMesh() = default;

  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  NavMeshBuildSettings settings_;
  int polygonCount_ = 0;
  Vec3 boundsMin_{0.0f};
  Vec3 boundsMax_{0.0f};
};

}  // namespace kage
