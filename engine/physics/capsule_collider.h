#pragma once
#include "engine/physics/collider.h"

namespace kage {

// A capsule around `center` along local axis `direction` (0 = X, 1 = Y, 2 = Z).
// `height` is the full length, caps included; a height below 2 * radius is a sphere.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider();
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  Vec3 LocalExtents() const override;
  // Centres of the two cap spheres in the collider's object frame.
  void LocalSegment(Vec3& a, Vec3& b) const;

 protected:
  Vec3 LocalClosestPoint(const Vec3& p) const override;
};

}  // namespace kage
