#pragma once
#include "engine/physics/collider.h"

namespace kage {

// A sphere of `radius` around `center`; the largest axis of the object's scale scales it.
class SphereCollider : public Collider {
 public:
  SphereCollider();
  float radius = 0.5f;

  Vec3 LocalExtents() const override;

 protected:
  Vec3 LocalClosestPoint(const Vec3& p) const override;
};

}  // namespace kage
