#pragma once
#include <vector>

#include "engine/math/math.h"

namespace kage {

class Collider;
class GameObject;
class Rigidbody;

// One point of a contact. normal points from the other collider towards this
// one; separation is the signed distance (negative while penetrating).
struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float separation = 0.0f;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A contact that began this step, seen from one side. collider, rigidbody and
// gameObject name the other side; pointers are valid for the call only.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  std::vector<ContactPoint> contacts;
  Vec3 relativeVelocity{0.0f};  // this body's velocity minus the other's, before the step
};

}  // namespace kage
