/*
 * Takes clipping planes from a view-projection matrix and tests boxes against them, for culling.
 */
#include "engine/render/render_view.h"

#include <cmath>

namespace kage {

Frustum Frustum::FromMatrix(const Mat4& m) {
  // Rows of the matrix (glm stores columns).
  const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  for (Vec4& p : f.planes) {
    // Unit normals make w a distance in metres; a zero normal is left undivided.
    const float len = glm::length(Vec3(p));
    if (len > 0) p /= len;
  }
  return f;
}

bool Frustum::Intersects(const Vec3& c, const Vec3& e) const {
  for (const Vec4& p : planes) {
    // The box's half-width along the plane normal: extents (1, 2, 3) against normal (0, 1, 0)
    // reach 2.
    const float reach = std::abs(p.x) * e.x + std::abs(p.y) * e.y + std::abs(p.z) * e.z;
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -reach) return false;
  }
  return true;
}

}  // namespace kage
