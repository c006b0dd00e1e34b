#pragma once
#include "engine/physics/collider.h"

namespace kage {

// A sphere of `radius` around `center`; the largest axis of the object's scale scales it.
class SphereCollider : public Collider {
 public:
  SphereCollider();
  float radius = 0.5f;

  ShapeDesc Describe(const Vec3& scale) const override;
};

}  // namespace kage
