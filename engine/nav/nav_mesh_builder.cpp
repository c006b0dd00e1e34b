/*
 * Turns collected level geometry into a tiled navigation mesh. The Add methods append triangles to
 * one shared vertex and index list, and keep upright boxes apart as columns. Build then lays a
 * single voxel grid over everything, sorts triangles and columns into tiles, and runs
 * TileBuild::Run for each tile on a pool of threads. Those threads read the builder, the settings
 * and the job but write only to their own tile's slot, so geometry must not change while Build
 * runs. Build leaves the geometry untouched, so it can be repeated with other settings until
 * Clear.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/nav/nav_mesh.h"

namespace kage {

namespace {

constexpr unsigned short kWalkFlag = 1;  // Detour's default filter passes only flagged polygons

// Keeps the text of the last Recast error so that a failed step can report its cause. Each Run
// makes its own, so threads never share one. Logging must be on for doLog to be reached; timers
// are off.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  // A later error replaces an earlier one. A negative length becomes 0, since the cast would
  // otherwise turn it into a huge size.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(std::max(len, 0)));
  }
};

// Recast objects must go back through their matching free function, not delete. The overloads let
// one deleter serve all five types, so the early returns in Run leak nothing.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// Latitude rings of a low-poly sphere or capsule: enough for the voxeliser.
constexpr int kRoundSegments = 12;
// With 3 rings per half, a capsule has 6 rings of 12 vertices and 2 poles: 74 vertices.
constexpr int kRoundRings = 3;  // per hemisphere, pole excluded

}  // namespace

// Returns the new vertex's index, which is what indices_ stores. With 9 floats held after the
// insert, that is 9 / 3 - 1 = 2.
int NavMeshBuilder::AddVertex(const Vec3& v) {
  vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
  return static_cast<int>(vertices_.size() / 3) - 1;
}

// Swapping b and c reverses the triangle's normal, so callers may pass corners in either order.
// The facing matters because the slope test in Build accepts only upward normals. A triangle
// without area has a zero normal and is added as given.
void NavMeshBuilder::AddFacing(int a, int b, int c, const Vec3& outward) {
  auto at = [&](int i) { return Vec3(vertices_[3 * i], vertices_[3 * i + 1], vertices_[3 * i + 2]); };
  const Vec3 n = glm::cross(at(b) - at(a), at(c) - at(a));
  if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
  indices_.insert(indices_.end(), {a, b, c});
}

// The caller's indices count from 0 within its own span, so base must be read before the vertices
// are appended. With 8 vertices already held, triangle 0, 1, 2 becomes 8, 9, 10.
void NavMeshBuilder::AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices) {
  const int base = static_cast<int>(vertexCount());
  const int count = static_cast<int>(vertices.size());
  for (const Vec3& v : vertices) AddVertex(v);
  // One or two indices left over at the end are ignored.
  for (size_t k = 0; k + 2 < indices.size(); k += 3) {
    const int a = indices[k], b = indices[k + 1], c = indices[k + 2];
    // Drops only the bad triangle. Its vertices stay in the list and still widen the grid bounds
    // in Build.
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    indices_.insert(indices_.end(), {base + a, base + b, base + c});
  }
}

// Takes one of two routes: an upright box becomes a column, a tilted one becomes 12 triangles.
// Negative half extents count as positive.
void NavMeshBuilder::AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation) {
  const Vec3 h = glm::abs(halfExtents);
  const Vec3 ax = rotation * math::kRight, ay = rotation * math::kUp, az = rotation * math::kForward;
  // Accepts a tilt of up to about a quarter of a degree, and boxes turned upside down. The small
  // tilt is discarded by flattening the x and z axes onto the ground and normalising them; the y
  // of each Vec2 holds the world z.
  if (std::fabs(ay.y) > 1.0f - 1e-5f) {
    columns_.push_back({center, h, glm::normalize(Vec2(ax.x, ax.z)), glm::normalize(Vec2(az.x, az.z))});
    return;
  }
  int corner[8];
  // Bits 0, 1 and 2 of the corner number choose the side on x, y and z. Corner 5 is +x, -y, +z.
  for (int k = 0; k < 8; ++k) {
    const Vec3 local((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z);
    corner[k] = AddVertex(center + rotation * local);
  }
  // Each face: the axis bit it fixes and its side.
  for (int axis = 0; axis < 3; ++axis) {
    // Example: axis 1, side 1 gives bit = 2, u = 4, v = 1 and s = 2, so the corners are 2, 6, 7,
    // 3. That walks around the top face, and the diagonal from q0 to q2 splits it in two.
    const int bit = 1 << axis;
    const int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
    for (int side = 0; side < 2; ++side) {
      const int s = side ? bit : 0;
      Vec3 normal(0.0f);
      normal[axis] = side ? 1.0f : -1.0f;
      const Vec3 outward = rotation * normal;
      const int q0 = corner[s], q1 = corner[s | u], q2 = corner[s | u | v], q3 = corner[s | v];
      AddFacing(q0, q1, q2, outward);
      AddFacing(q0, q2, q3, outward);
    }
  }
}

// With no half height the two equator rings coincide, so the band between them consists of
// triangles without area.
void NavMeshBuilder::AddSphere(const Vec3& center, float radius) { AddCapsule(center, Quat(1, 0, 0, 0), radius, 0.0f); }

// Stacks rings of vertices between two poles, then joins neighbouring rings with two triangles per
// segment. The sign of radius is ignored and a negative halfHeight counts as 0, which gives a
// sphere.
void NavMeshBuilder::AddCapsule(const Vec3& center, const Quat& rotation, float radius, float halfHeight) {
  radius = std::fabs(radius);
  halfHeight = std::max(halfHeight, 0.0f);
  const Vec3 axis = rotation * math::kUp;
  const Vec3 x = rotation * math::kRight, z = rotation * math::kForward;
  // Rings from the bottom pole to the top one; each hemisphere keeps its own equator.
  std::vector<int> rings;  // first vertex of each ring
  const int bottom = AddVertex(center - axis * (halfHeight + radius));
  for (int half = 0; half < 2; ++half) {
    const float offset = half ? halfHeight : -halfHeight;
    for (int r = 0; r < kRoundRings; ++r) {
      // Bottom half climbs from near the pole to the equator, top half from the equator up.
      const int step = half ? r : r + 1;
      // The angle above the equator: the bottom half yields -60, -30 and 0 degrees, the top half
      // 0, 30 and 60. The poles are separate vertices, so neither half reaches 90.
      const float phi = math::kPi * 0.5f * (static_cast<float>(step) / kRoundRings) - (half ? 0.0f : math::kPi * 0.5f);
      const float ringRadius = radius * std::cos(phi), ringHeight = radius * std::sin(phi) + offset;
      rings.push_back(static_cast<int>(vertexCount()));
      for (int s = 0; s < kRoundSegments; ++s) {
        const float theta = 2.0f * math::kPi * static_cast<float>(s) / kRoundSegments;
        AddVertex(center + axis * ringHeight + (x * std::cos(theta) + z * std::sin(theta)) * ringRadius);
      }
    }
  }
  const int top = AddVertex(center + axis * (halfHeight + radius));
  // Direction from the nearest point of the capsule's inner segment to the triangle's centre. On
  // the side wall this is perpendicular to the axis, on a cap it points away from the cap sphere's
  // centre. The faces below can therefore ignore winding.
  auto outward = [&](int a, int b, int c) {
    Vec3 m(0.0f);
    for (int i : {a, b, c}) m += Vec3(vertices_[3 * i], vertices_[3 * i + 1], vertices_[3 * i + 2]);
    m /= 3.0f;
    const float t = std::clamp(glm::dot(m - center, axis), -halfHeight, halfHeight);
    return m - (center + axis * t);
  };
  auto face = [&](int a, int b, int c) { AddFacing(a, b, c, outward(a, b, c)); };
  const int n = kRoundSegments;
  for (int s = 0; s < n; ++s) {
    // The last segment wraps round to vertex 0 to close the ring.
    const int s1 = (s + 1) % n;
    face(bottom, rings.front() + s, rings.front() + s1);
    face(top, rings.back() + s, rings.back() + s1);
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
      const int a = rings[r] + s, b = rings[r] + s1, c = rings[r + 1] + s1, d = rings[r + 1] + s;
      face(a, b, c);
      face(a, c, d);
    }
  }
}

void NavMeshBuilder::Clear() {
  vertices_.clear();
  indices_.clear();
  columns_.clear();
}

// What every tile build reads; tiles build in parallel and only read it.
struct NavMeshBuilder::TileBuild {
  // Holds references only, so the builder and the settings must outlive the job. Build ensures
  // this by joining its threads before it returns.
  TileBuild(const NavMeshBuilder& g, const NavMeshBuildSettings& s) : geometry(g), settings(s) {}
  const NavMeshBuilder& geometry;
  const NavMeshBuildSettings& settings;
  rcConfig cfg{};  // the whole level's grid; per tile the bounds move
  int tilesX = 0, tilesZ = 0;
  float tileWidth = 0.0f;
  std::vector<unsigned char> areas;             // per triangle
  std::vector<std::vector<int>> tileTriangles;  // per tile: the triangles that touch it
  std::vector<std::vector<int>> tileColumns;    // per tile: the boxes that touch it

  // The tile range [lo, hi] an x or z extent touches, border included.
  void TileRange(float minV, float maxV, float origin, int count, int& lo, int& hi) const {
    // A tile also voxelises a border beyond its sides, so geometry close to a seam belongs to both
    // neighbours. With tileWidth 19.2, pad 1 and origin 0, an extent of 18.5 to 19 gives
    // floor(17.5 / 19.2) = 0 and floor(20 / 19.2) = 1. The clamps drop tiles outside the level.
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    lo = std::max(0, static_cast<int>(std::floor((minV - pad - origin) / tileWidth)));
    hi = std::min(count - 1, static_cast<int>(std::floor((maxV + pad - origin) / tileWidth)));
  }
  // Tiles are numbered row by row along x; Run undoes the same formula. Items arrive in ascending
  // order, so a tile's list is the same however many threads build it.
  void Bin(std::vector<std::vector<int>>& bins, int item, float minX, float maxX, float minZ, float maxZ) const {
    int x0, x1, z0, z1;
    TileRange(minX, maxX, cfg.bmin[0], tilesX, x0, x1);
    TileRange(minZ, maxZ, cfg.bmin[2], tilesZ, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) bins[static_cast<size_t>(z * tilesX + x)].push_back(item);
  }

  // Writes one span from the box's bottom to its top in each covered cell, where triangles would
  // leave only a shell. The top is marked walkable without a slope test, as the box is upright.
  static void RasterizeColumn(rcContext& ctx, const Column& c, rcHeightfield& hf, int flagMergeThr) {
    const float cs = hf.cs, ich = 1.0f / hf.ch;
    const Vec3& h = c.halfExtents;
    // Half size of the turned footprint's bounding rectangle. A box with half extents 1 and 1
    // turned by 45 degrees reaches about 1.41 each way.
    const float ex = std::fabs(c.axisX.x) * h.x + std::fabs(c.axisZ.x) * h.z;
    const float ez = std::fabs(c.axisX.y) * h.x + std::fabs(c.axisZ.y) * h.z;
    const int x0 = std::max(0, static_cast<int>(std::floor((c.center.x - ex - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((c.center.x + ex - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((c.center.z - ez - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((c.center.z + ez - hf.bmin[2]) / cs)));
    const float range = hf.bmax[1] - hf.bmin[1];
    float lo = c.center.y - h.y - hf.bmin[1], hi = c.center.y + h.y - hf.bmin[1];
    if (x0 > x1 || z0 > z1 || hi < 0.0f || lo > range) return;
    lo = std::max(lo, 0.0f);
    hi = std::min(hi, range);
    // The bottom rounds down and the top rounds up, with at least one cell between them, so a box
    // without thickness still leaves a span. With lo = hi = 1 and a cell height of 0.25, the span
    // runs from 4 to 5.
    const int smin = std::clamp(static_cast<int>(std::floor(lo * ich)), 0, RC_SPAN_MAX_HEIGHT);
    const int smax = std::clamp(static_cast<int>(std::ceil(hi * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
    // A cell takes the column when its square overlaps the footprint (separating axes of the box).
    const float half = cs * 0.5f;
    // The cell's half size projected onto the box's axes. The grid's own axes need no test here,
    // as the x and z ranges cover them. A cell that merely touches an edge is skipped by the >=
    // below.
    const float rx = half * (std::fabs(c.axisX.x) + std::fabs(c.axisX.y));
    const float rz = half * (std::fabs(c.axisZ.x) + std::fabs(c.axisZ.y));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const Vec2 d(hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs - c.center.x,
                     hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs - c.center.z);
        if (std::fabs(glm::dot(d, c.axisX)) >= h.x + rx || std::fabs(glm::dot(d, c.axisZ)) >= h.z + rz) continue;
        rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                  RC_WALKABLE_AREA, flagMergeThr);
      }
  }

  // Builds one tile; an empty tile leaves out.data null. False with a message on failure.
  bool Run(int index, NavMesh::Tile& out, int& polys, std::string& error) const {
    BuildContext ctx;
    auto fail = [&](const char* what) {
      error = ctx.lastError.empty() ? std::string(what) : std::string(what) + ": " + ctx.lastError;
      return false;
    };
    // With tilesX = 4, index 6 is tile (2, 1).
    const int tx = index % tilesX, tz = index / tilesX;
    rcConfig tc = cfg;
    const float pad = static_cast<float>(tc.borderSize) * tc.cs;
    // A 96-cell tile with a border of 5 is voxelised as 106 by 106 cells. Only x and z are
    // narrowed; the vertical bounds stay those of the whole level, so heights match between tiles.
    tc.width = tc.height = tc.tileSize + 2 * tc.borderSize;
    tc.bmin[0] = cfg.bmin[0] + static_cast<float>(tx) * tileWidth - pad;
    tc.bmin[2] = cfg.bmin[2] + static_cast<float>(tz) * tileWidth - pad;
    tc.bmax[0] = cfg.bmin[0] + static_cast<float>(tx + 1) * tileWidth + pad;
    tc.bmax[2] = cfg.bmin[2] + static_cast<float>(tz + 1) * tileWidth + pad;

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch))
      return fail("could not allocate the voxel grid");
    const float* verts = geometry.vertices_.data();
    const int* tris = geometry.indices_.data();
    // Triangles too steep to walk on are voxelised as well, since they still block the way and
    // limit headroom.
    for (int t : tileTriangles[static_cast<size_t>(index)])
      if (!rcRasterizeTriangle(&ctx, verts + 3 * tris[3 * t], verts + 3 * tris[3 * t + 1], verts + 3 * tris[3 * t + 2],
                               areas[static_cast<size_t>(t)], *solid, tc.walkableClimb))
        return fail("could not voxelise the geometry");
    for (int c : tileColumns[static_cast<size_t>(index)])
      RasterizeColumn(ctx, geometry.columns_[static_cast<size_t>(c)], *solid, tc.walkableClimb);
    // This filter can make spans walkable again, such as kerbs within climbing height, so it runs
    // before the two that remove ledges and low spaces.
    rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf))
      return fail("could not compact the voxels");
    // Frees the voxel grid early, because several threads may each be holding one.
    solid.reset();
    // Having nothing to walk on is not a failure: the tile simply stays without data. The same
    // holds for the empty contour and polygon results below.
    if (chf->spanCount == 0) return true;
    if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf)) return fail("could not erode the walkable area");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("could not build the distance field");
    if (!rcBuildRegions(&ctx, *chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea))
      return fail("could not build regions");
    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, tc.maxSimplificationError, tc.maxEdgeLen, *cset))
      return fail("could not trace contours");
    if (cset->nconts == 0) return true;
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, tc.maxVertsPerPoly, *pmesh)) return fail("could not build polygons");
    if (pmesh->npolys == 0) return true;
    // Vertex indices are 16 bits wide and 0xffff marks an unused slot.
    if (pmesh->nverts >= 0xffff) return fail("too many polygon vertices in one tile");
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, tc.detailSampleDist, tc.detailSampleMaxError, *dmesh))
      return fail("could not build the detail mesh");
    // Recast lifts detail vertices one cell above the polygon vertices; level them
    // so heights read on the mesh agree everywhere.
    for (int k = 0; k < dmesh->nverts; ++k) dmesh->verts[3 * k + 1] -= tc.ch;
    for (int k = 0; k < pmesh->npolys; ++k) pmesh->flags[k] = pmesh->areas[k] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these in metres, unlike the cell counts in tc.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    params.tileX = tx;
    // Detour's second tile coordinate runs along world z.
    params.tileY = tz;
    params.tileLayer = 0;
    // The polygon mesh's bounds no longer include the border, so they match its vertices; the
    // bounds in tc would shift the tile.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = tc.cs;
    params.ch = tc.ch;
    params.buildBvTree = true;
    // Detour allocates out.data, which the caller must release with dtFree.
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return fail("could not pack a tile");
    polys = pmesh->npolys;
    return true;
  }
};

// Each failure returns null, and error may itself be null. The settings are clamped and turned
// from metres into cells before the tiles are built.
std::unique_ptr<NavMesh> NavMeshBuilder::Build(const NavMeshBuildSettings& s, std::string* error) const {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return std::unique_ptr<NavMesh>();
  };
  if (indices_.empty() && columns_.empty()) return fail("no geometry");

  TileBuild job(*this, s);
  rcConfig& cfg = job.cfg;
  // The lower limits also prevent division by zero in the conversions below.
  cfg.cs = std::max(s.cellSize, 0.01f);
  cfg.ch = std::max(s.cellHeight, 0.01f);
  // Starts inside out, so the first point or column sets both ends.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (size_t k = 0; k < vertices_.size(); k += 3) {
    const Vec3 v(vertices_[k], vertices_[k + 1], vertices_[k + 2]);
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  std::vector<std::pair<Vec3, Vec3>> columnBounds;
  for (const Column& c : columns_) {
    // Columns have no entries in vertices_, so their bounds are added separately and kept for
    // sorting them into tiles.
    const Vec3 e(std::fabs(c.axisX.x) * c.halfExtents.x + std::fabs(c.axisZ.x) * c.halfExtents.z, c.halfExtents.y,
                 std::fabs(c.axisX.y) * c.halfExtents.x + std::fabs(c.axisZ.y) * c.halfExtents.z);
    columnBounds.emplace_back(c.center - e, c.center + e);
    lo = glm::min(lo, c.center - e);
    hi = glm::max(hi, c.center + e);
  }
  rcVcopy(cfg.bmin, &lo.x);
  rcVcopy(cfg.bmax, &hi.x);
  // Span tops round up to whole cells from bmin. Starting the grid just above a
  // cell boundary puts floors at multiples of cellHeight a hundredth of a cell high.
  cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - 0.99f * cfg.ch;
  // One spare cell keeps the highest surface clear of the grid's ceiling and gives a flat level
  // some height.
  cfg.bmax[1] += cfg.ch;
  cfg.walkableSlopeAngle = std::clamp(s.agentMaxSlope, 0.0f, 90.0f);
  // Height and radius round up while climb rounds down, so rounding never makes the agent more
  // capable than requested. At a cell height of 0.1, a height of 1.85 becomes 19 cells and a climb
  // of 0.45 becomes 4. Recast needs a height of at least 3.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(s.agentRadius / cfg.cs)));
  cfg.maxEdgeLen = std::max(0, static_cast<int>(s.maxEdgeLength / cfg.cs));
  cfg.maxSimplificationError = std::max(s.maxSimplificationError, 0.0f);
  // Square metres become cells: at a cell size of 0.2, an area of 4 is about 100 cells.
  cfg.minRegionArea = std::max(0, static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs)));
  cfg.mergeRegionArea = std::max(0, static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs)));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Recast takes 0 as no detail sampling and treats a spacing under 0.9 cells as too fine.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * std::max(s.detailSampleMaxError, 0.0f);
  cfg.tileSize = std::clamp(s.tileSize, 16, 1024);
  cfg.borderSize = cfg.walkableRadius + 3;  // enough for tiles to agree along their seams
  // Span heights have a fixed number of bits; at a cell height of 0.1 the limit is about 819
  // metres.
  if (hi.y - cfg.bmin[1] > RC_SPAN_MAX_HEIGHT * cfg.ch) return fail("the level is too tall for its cell height");

  int gridW = 0, gridH = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gridW, &gridH);
  // Rounds up so that a partly filled last tile counts: 200 cells at 96 per tile give 295 / 96 =
  // 3.
  job.tilesX = std::max(1, (gridW + cfg.tileSize - 1) / cfg.tileSize);
  job.tilesZ = std::max(1, (gridH + cfg.tileSize - 1) / cfg.tileSize);
  job.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
  const int tileCount = job.tilesX * job.tilesZ;
  // Detour packs tile and polygon numbers into one 32-bit reference, and here the two share 22
  // bits. Twelve tiles round up to 16 and take 4 bits, leaving 18, capped at 16: 65536 polygons
  // per tile. At the limit of 14 tile bits, 8 remain: 256 polygons.
  const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned int>(tileCount))));
  if (tileBits > 14) return fail("the level has too many tiles; raise tileSize or cellSize");
  const int maxPolysPerTile = 1 << std::min(22 - tileBits, 16);

  // triangleCount includes 12 for each column, but those have no indices, so they are subtracted.
  // Areas start as null because the marking below only sets the walkable ones.
  job.areas.assign(triangleCount() - 12 * columns_.size(), RC_NULL_AREA);
  rcContext quiet(false);
  rcMarkWalkableTriangles(&quiet, cfg.walkableSlopeAngle, vertices_.data(), static_cast<int>(vertexCount()),
                          indices_.data(), static_cast<int>(job.areas.size()), job.areas.data());
  job.tileTriangles.resize(static_cast<size_t>(tileCount));
  job.tileColumns.resize(static_cast<size_t>(tileCount));
  for (size_t t = 0; t < job.areas.size(); ++t) {
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
    for (int c = 0; c < 3; ++c) {
      const float* v = &vertices_[3 * static_cast<size_t>(indices_[3 * t + static_cast<size_t>(c)])];
      minX = std::min(minX, v[0]);
      maxX = std::max(maxX, v[0]);
      minZ = std::min(minZ, v[2]);
      maxZ = std::max(maxZ, v[2]);
    }
    // Sorting by bounding box may list a tile the triangle itself misses; voxelising clips it
    // there.
    job.Bin(job.tileTriangles, static_cast<int>(t), minX, maxX, minZ, maxZ);
  }
  for (size_t c = 0; c < columns_.size(); ++c)
    job.Bin(job.tileColumns, static_cast<int>(c), columnBounds[c].first.x, columnBounds[c].second.x,
            columnBounds[c].first.z, columnBounds[c].second.z);

  // One slot per tile, sized before the threads start, so writing results needs no lock.
  std::vector<NavMesh::Tile> tiles(static_cast<size_t>(tileCount));
  std::vector<std::string> errors(static_cast<size_t>(tileCount));
  std::vector<int> polys(static_cast<size_t>(tileCount), 0);
  std::atomic<int> next{0};
  auto work = [&] {
    // The shared counter hands out each tile once, and a thread finishes when it draws a number
    // past the end.
    for (int k; (k = next.fetch_add(1)) < tileCount;) {
      const auto i = static_cast<size_t>(k);
      // A failure always leaves a message, because the check after the join recognises failures by
      // their text alone.
      if (!job.Run(k, tiles[i], polys[i], errors[i]) && errors[i].empty()) errors[i] = "tile failed";
    }
  };
  // hardware_concurrency may return 0 when the count is unknown.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // No more workers than tiles: with 16 cores, threads = 0 and 3 tiles, min(16, 8) = 8 is clamped
  // to 3.
  const int workers = std::clamp(s.threads > 0 ? s.threads : std::min(cores, 8), 1, tileCount);
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too.
  for (int k = 1; k < workers; ++k) pool.emplace_back(work);
  work();
  // The results and the job are shared by reference, so every thread must finish before they are
  // read or destroyed.
  for (std::thread& t : pool) t.join();

  std::string why;
  // Reports the first failure in tile order, so the choice of tile does not depend on which thread
  // finished first.
  for (size_t k = 0; k < tiles.size() && why.empty(); ++k) {
    if (!errors[k].empty())
      why = errors[k];
    else if (polys[k] > maxPolysPerTile)
      why = "too many polygons in one tile; lower tileSize";
  }
  if (!why.empty()) {
    // One bad tile discards the whole mesh, so the tiles that were built are released too. Empty
    // ones hold null, which dtFree accepts.
    for (NavMesh::Tile& t : tiles) dtFree(t.data);
    return fail(why);
  }
  // Tiles without data are passed along too, even when every tile is empty.
  return NavMesh::FromTiles(Vec3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]), job.tileWidth, maxPolysPerTile, tiles, s,
                            error);
}

}  // namespace kage
