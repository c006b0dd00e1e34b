/*
 * Turns a capsule's radius, full height and direction into a scaled shape description whose
 * cross-section stays round.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"

namespace kage {

CapsuleCollider::CapsuleCollider() = default;

ShapeDesc CapsuleCollider::Describe(const Vec3& scale) const {
  const Vec3 s = glm::abs(scale);
  const int axis = std::clamp(direction, 0, 2);
  float radial = 0.0f;
  // The larger scale of the two cross axes sets the radius.
  for (int k = 0; k < 3; ++k)
    if (k != axis) radial = std::max(radial, s[k]);
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.axis = axis;
  d.center = center * scale;
  d.radius = std::abs(radius) * radial;
  // Height 2 and radius 0.5 at scale 1 give 1 - 0.5 = 0.5; a short capsule stops at 0.
  d.halfHeight = std::max(0.0f, std::abs(height) * s[axis] * 0.5f - d.radius);
  return d;
}

KAGE_REGISTER(CapsuleCollider, Collider) {
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}

}  // namespace kage
