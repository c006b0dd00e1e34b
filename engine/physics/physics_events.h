#pragma once
// Records of the contact and trigger scan (physics sources only).
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics_system.h"

class btPersistentManifold;

namespace kage {

// Two colliders overlapping where at least one is a trigger; keyA < keyB (collider ids).
struct PhysicsSystem::TriggerPair {
  uint64_t keyA = 0, keyB = 0;
  float distance = 0.0f;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  bool triggerA = false, triggerB = false;

  bool SameKey(const TriggerPair& o) const { return keyA == o.keyA && keyB == o.keyB; }
  bool operator<(const TriggerPair& o) const { return keyA != o.keyA ? keyA < o.keyA : keyB < o.keyB; }
};

// Two solid collision objects touching; keyA < keyB (entry ids). One record per manifold.
struct PhysicsSystem::ContactPair {
  uint64_t keyA = 0, keyB = 0;
  float distance = 0.0f;
  int manifold = 0;     // index in the dispatcher this step
  bool pushed = false;  // the solver pushed a swept body across a gap here

  bool SameKey(const ContactPair& o) const { return keyA == o.keyA && keyB == o.keyB; }
  bool operator<(const ContactPair& o) const {
    if (keyA != o.keyA) return keyA < o.keyA;
    if (keyB != o.keyB) return keyB < o.keyB;
    return manifold < o.manifold;
  }
};

// A contact point seen from side A: normal points from B towards A.
struct PointRecord {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float separation = 0.0f;
  Ref<Collider> a, b;
};

struct PhysicsSystem::Pending {
  enum class Kind : uint8_t { Collision, TriggerEnter, TriggerStay, TriggerExit };
  Kind kind = Kind::Collision;
  // Collision: each side's body, or its collider when static.
  Ref<Rigidbody> bodyA, bodyB;
  Ref<Collider> colliderA, colliderB;
  Vec3 velocityA{0.0f}, velocityB{0.0f};
  std::vector<PointRecord> points;
  TriggerPair trigger;
};

}  // namespace kage
