#pragma once
#include "engine/physics/collider.h"

namespace kage {

// A box of full size `size` (metres, before the object's scale) around `center`.
class BoxCollider : public Collider {
 public:
  BoxCollider();
  Vec3 size{1.0f, 1.0f, 1.0f};

  ShapeDesc Describe(const Vec3& scale) const override;
};

}  // namespace kage
