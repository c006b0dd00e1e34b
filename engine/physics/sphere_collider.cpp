/*
 * Describes the collider as a scaled sphere and registers its radius.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"

namespace kage {

SphereCollider::SphereCollider() = default;

ShapeDesc SphereCollider::Describe(const Vec3& scale) const {
  const Vec3 s = glm::abs(scale);
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  // The signed scale makes a mirrored object mirror the centre too.
  d.center = center * scale;
  // Radius 0.5 under scale (1, -3, 2) gives 0.5 * 3 = 1.5.
  d.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
  return d;
}

KAGE_REGISTER(SphereCollider, Collider) { t.Field("radius", &SphereCollider::radius); }

}  // namespace kage
