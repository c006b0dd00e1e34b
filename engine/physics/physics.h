#pragma once
#include <cstdint>
#include <limits>

#include "engine/math/math.h"
#include "engine/physics/collision.h"

namespace kage {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  // The hit collider's body, or null for a static collider.
  Rigidbody* rigidbody() const;
  // The body's Transform when there is one, else the collider's.
  Transform* transform() const;
};

// Queries and global settings of the current world's physics. Queries skip
// triggers and any collider that holds the origin (for casts: that the shape
// overlaps at the start). Layer masks have one bit per layer (0..31).
class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

  static inline Vec3 gravity{0.0f, -9.81f, 0.0f};

  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = kAllLayers);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      uint32_t layerMask = kAllLayers);
  static bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, uint32_t layerMask = kAllLayers);
  static bool Linecast(const Vec3& start, const Vec3& end, uint32_t layerMask = kAllLayers);
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
  // A capsule whose cap spheres are centred at point1 and point2.
  static bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, RaycastHit& hit,
                          float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);

  // Global layer-pair switch; takes effect at the next step. Off drops the
  // pair's existing contacts (triggers report their exit); on lets sleeping
  // bodies find each other again.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Every pair back on (a new game).
  static void ResetLayerCollisions();
  // Bit l of the result: layer l collides with `layer`.
  static uint32_t GetLayerCollisionMask(int layer);
};

}  // namespace kage
