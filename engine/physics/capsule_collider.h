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

  ShapeDesc Describe(const Vec3& scale) const override;
};

}  // namespace kage
