/*
 * Turns a box's centre and full size into the scaled shape description that physics and navigation
 * read.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/type_registry.h"

namespace kage {

BoxCollider::BoxCollider() = default;

ShapeDesc BoxCollider::Describe(const Vec3& scale) const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.center = center * scale;
  // Mirrored scales must not give negative extents: size 2 at scale -3 gives 3.
  d.halfExtents = glm::abs(size * scale) * 0.5f;
  return d;
}

KAGE_REGISTER(BoxCollider, Collider) { t.Field("size", &BoxCollider::size); }

}  // namespace kage
