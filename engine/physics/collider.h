#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/bounds.h"
#include "engine/math/math.h"

namespace kage {

class Rigidbody;
struct ColliderState;

// A collider's shape with the object's scale applied, in the object's frame.
struct ShapeDesc {
  enum class Kind : uint8_t { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 center{0.0f};        // scaled centre
  Vec3 halfExtents{0.5f};   // box
  float radius = 0.5f;      // sphere and capsule
  float halfHeight = 0.0f;  // capsule: half the distance between the cap centres
  int axis = 1;             // capsule: 0 = X, 1 = Y, 2 = Z
};

// Base of the box, sphere and capsule colliders. The nearest Rigidbody on the
// collider's object or above it owns the collider; with none it is static, and
// under a switched-off Rigidbody it takes no part until that body is on again.
// Field changes (center, size, isTrigger, enabled, the object's layer) take
// effect at the next physics step.
class Collider : public Behaviour {
 public:
  ~Collider() override;

  Vec3 center{0.0f};  // local offset of the shape
  bool isTrigger = false;

  // World bounds of the shape as it stands now (from the Transform).
  Bounds bounds() const;
  // The Rigidbody this collider belongs to, or null (static, or its body is off).
  Rigidbody* attachedRigidbody() const;
  // The closest point of the shape to p (p itself when inside).
  Vec3 ClosestPoint(const Vec3& p) const;
  bool ContainsPoint(const Vec3& p) const;

  void OnEnable() override;
  void OnDisable() override;

  // The shape under the given world scale of the object.
  virtual ShapeDesc Describe(const Vec3& scale) const = 0;

  // Internal: the physics system's record of this collider.
  ColliderState* state() const { return state_; }

 protected:
  Collider();

 private:
  friend class PhysicsSystem;
  ColliderState* state_ = nullptr;
};

}  // namespace kage
