/*
 * Assembles a Detour mesh from prebuilt tiles and answers nearest-point and path queries on it.
 * FromTiles returns an object only once mesh, query and filter all exist, so the query methods use
 * them unchecked. CalculatePath snaps both ends with FindNearest, searches for a chain of polygons
 * and has StraightPath pull it into corners. The const queries share one dtNavMeshQuery, whose
 * search nodes they overwrite, so they must not run concurrently on the same mesh.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <type_traits>

namespace kage {

static_assert(std::is_same_v<dtPolyRef, uint32_t>, "the engine keeps polygon references in 32 bits");
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Detour reads Vec3 arrays as packed floats");

namespace {
constexpr int kQueryNodes = 8192;

const float* F(const Vec3& v) { return &v.x; }
float* F(Vec3& v) { return &v.x; }
}  // namespace

float NavMeshPath::Length() const {
  float sum = 0.0f;
  for (size_t k = 1; k < corners.size(); ++k) sum += glm::length(corners[k] - corners[k - 1]);
  return sum;
}

NavMesh::~NavMesh() {
  // The query points into the mesh, so it goes first. Either may still be null when FromTiles
  // gives up early.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::FromTiles(const Vec3& origin, float tileWidth, int maxPolysPerTile,
                                            std::vector<Tile>& tiles, const NavMeshBuildSettings& settings,
                                            std::string* error) {
  // Frees only blocks the mesh has not taken; those before from belong to it and go when nav is
  // destroyed.
  auto freeRest = [&](size_t from) {
    for (size_t k = from; k < tiles.size(); ++k) dtFree(tiles[k].data);
    tiles.clear();
  };
  auto fail = [&](const char* what, size_t from) {
    freeRest(from);
    if (error) *error = what;
    return std::unique_ptr<NavMesh>();
  };
  std::unique_ptr<NavMesh> nav(new NavMesh());
  nav->settings_ = settings;
  nav->mesh_ = dtAllocNavMesh();
  if (!nav->mesh_) return fail("out of memory", 0);
  dtNavMeshParams params{};
  params.orig[0] = origin.x;
  params.orig[1] = origin.y;
  params.orig[2] = origin.z;
  params.tileWidth = params.tileHeight = tileWidth;
  params.maxTiles = std::max(static_cast<int>(tiles.size()), 1);
  params.maxPolys = std::max(maxPolysPerTile, 1);
  // Detour packs salt, tile and polygon into the reference and needs 10 salt bits: 1024 tiles take
  // 10 bits, leaving 12, or 4096 polygons per tile.
  if (dtStatusFailed(nav->mesh_->init(&params))) return fail("too many tiles or polygons for 32-bit references", 0);
  bool first = true;
  for (size_t k = 0; k < tiles.size(); ++k) {
    if (!tiles[k].data) continue;
    if (dtStatusFailed(nav->mesh_->addTile(tiles[k].data, tiles[k].size, DT_TILE_FREE_DATA, 0, nullptr))) {
      // Ownership passes only when addTile succeeds, so the rejected block is freed here and the
      // rest from k + 1.
      dtFree(tiles[k].data);
      return fail("a tile does not fit the navigation mesh", k + 1);
    }
  }
  tiles.clear();
  const dtNavMesh* mesh = nav->mesh_;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header) continue;
    nav->polygonCount_ += tile->header->polyCount;
    const Vec3 lo(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
    const Vec3 hi(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
    // The first tile seeds the box; merging with the default zero box would wrongly pull in the
    // world origin.
    nav->boundsMin_ = first ? lo : glm::min(nav->boundsMin_, lo);
    nav->boundsMax_ = first ? hi : glm::max(nav->boundsMax_, hi);
    first = false;
  }
  if (nav->polygonCount_ == 0) return fail("nothing is walkable", 0);
  nav->query_ = dtAllocNavMeshQuery();
  if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, kQueryNodes)))
    return fail("could not set up mesh queries", 0);
  nav->filter_ = std::make_unique<dtQueryFilter>();
  return nav;
}

bool NavMesh::FindNearest(const Vec3& point, const Vec3& halfExtents, uint32_t& polyRef, Vec3& nearest) const {
  dtPolyRef ref = 0;
  float out[3];
  // Detour reports success with a zero reference when the box holds no polygon, so both are
  // tested. The outputs stay untouched on failure.
  if (dtStatusFailed(query_->findNearestPoly(F(point), F(halfExtents), filter_.get(), &ref, out)) || !ref) return false;
  polyRef = ref;
  nearest = Vec3(out[0], out[1], out[2]);
  return true;
}

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  // Written as a negation so that NaN is rejected too.
  if (!(maxDistance >= 0.0f)) return false;
  uint32_t ref;
  Vec3 nearest;
  if (!FindNearest(point, Vec3(maxDistance), ref, nearest)) return false;
  const float d = glm::length(nearest - point);
  // The search covers a box, whose corners lie beyond maxDistance: with 1, an offset of (0.9, 0.9,
  // 0) is about 1.27 away.
  if (d > maxDistance) return false;
  hit.position = nearest;
  hit.distance = d;
  hit.hit = true;
  return true;
}

int NavMesh::StraightPath(const Vec3& start, const Vec3& end, const uint32_t* polys, int polyCount, Vec3* corners,
                          int maxCorners) const {
  int n = 0;
  if (polyCount <= 0 || maxCorners <= 0) return 0;
  if (dtStatusFailed(query_->findStraightPath(F(start), F(end), polys, polyCount, F(corners[0]), nullptr, nullptr, &n,
                                              maxCorners)))
    return 0;
  return n;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const {
  path = NavMeshPath{};
  const Vec3 extents(2.0f, 4.0f, 2.0f);
  uint32_t startRef, endRef;
  Vec3 start, end;
  if (!FindNearest(from, extents, startRef, start) || !FindNearest(to, extents, endRef, end)) return false;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int n = 0;
  const dtStatus status =
      query_->findPath(startRef, endRef, F(start), F(end), filter_.get(), polys.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(status) || n == 0) return false;
  // An unreachable target still counts as success in Detour, with the chain ending at the best
  // polygon found. A chain cut off at kMaxPathPolys shows up here as partial too.
  const bool partial = polys[n - 1] != endRef;
  if (partial) query_->closestPointOnPoly(polys[n - 1], F(to), F(end), nullptr);
  // Each crossing between polygons adds at most one corner, so the start and end fit as well.
  path.corners.resize(kMaxPathPolys + 2);
  const int count = StraightPath(start, end, polys.data(), n, path.corners.data(), kMaxPathPolys + 2);
  // Drops the oversized buffer so a failed path has no corners; the status is still Invalid from
  // the reset above.
  if (count == 0) return path.corners.clear(), false;
  path.corners.resize(count);
  path.status = partial ? NavMeshPath::Status::Partial : NavMeshPath::Status::Complete;
  return true;
}

}  // namespace kage
