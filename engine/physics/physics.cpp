/*
 * Holds the process-wide table of colliding layer pairs and passes ray and shape casts to the
 * current PhysicsSystem. Casts normalise their direction, turn away unusable input and end in
 * PhysicsSystem::Cast, with a Bullet shape or with null for a plain ray. The table stays symmetric
 * because a change writes both rows of the pair. It needs no system to exist, so pairs can be
 * switched before there is one; a current system is told of changes.
 */
#include "engine/physics/physics.h"

#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace kage {
namespace {

// Bit b of gLayers[a]: layers a and b collide. Process-wide, like the setting it models.
std::array<uint32_t, 32> gLayers = [] {
  std::array<uint32_t, 32> all;
  all.fill(0xFFFFFFFFu);
  return all;
}();

// Guards the array index, and also LayerBit, which wraps: layer 32 would otherwise pass as layer
// 0.
bool ValidLayer(int l) { return l >= 0 && l < 32; }

Vec3 Direction(const Vec3& d, bool& ok) {
  const float len = glm::length(d);
  // Zero, tiny, infinite and NaN vectors have no usable direction. For the rest the result has
  // length 1, so cast distances do not depend on how long the caller's vector was.
  ok = len > 1e-8f && std::isfinite(len);
  return ok ? d / len : Vec3(0.0f);
}

}  // namespace

// Refills the table without telling any system; ResetLayerCollisions does the telling first.
void ResetLayerMatrix() { gLayers.fill(0xFFFFFFFFu); }

bool LayersCollide(uint32_t a, uint32_t b) {
  while (a) {
    if (gLayers[static_cast<size_t>(__builtin_ctz(a))] & b) return true;
    // Clears the lowest set bit, so a = 0b1010 visits row 1, then row 3, then stops. The loop
    // condition also keeps __builtin_ctz from seeing 0, for which it is undefined.
    a &= a - 1;
  }
  return false;
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
  if (Rigidbody* rb = rigidbody()) return rb->transform();
  return collider ? collider->transform() : nullptr;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
  PhysicsSystem* system = PhysicsSystem::Current();
  bool ok = false;
  const Vec3 d = Direction(direction, ok);
  // Written as a negated comparison so that a NaN distance is refused along with zero and negative
  // ones.
  if (!system || !ok || !(maxDistance > 0.0f)) return false;
  return system->Cast(origin, Quat(1, 0, 0, 0), nullptr, d, maxDistance, layerMask, hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, uint32_t layerMask) {
  const float len = glm::length(end - start);
  // Raycast normalises the direction, so passing the length as the distance ends the ray exactly
  // at end.
  return len > 1e-8f && Raycast(start, end - start, hit, len, layerMask);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, uint32_t layerMask) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask) {
  PhysicsSystem* system = PhysicsSystem::Current();
  bool ok = false;
  const Vec3 d = Direction(direction, ok);
  if (!system || !ok || !(maxDistance > 0.0f)) return false;
  // The lower bound keeps a zero or negative radius from making a degenerate shape.
  btSphereShape sphere(std::max(radius, 1e-4f));
  return system->Cast(origin, Quat(1, 0, 0, 0), &sphere, d, maxDistance, layerMask, hit);
}

bool Physics::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, RaycastHit& hit,
                          float maxDistance, uint32_t layerMask) {
  const Vec3 axis = point2 - point1;
  const float len = glm::length(axis);
  // Coinciding points give no axis to turn the capsule to, and dividing by len below would fail;
  // the shape is a sphere then.
  if (len < 1e-6f) return SphereCast(point1, radius, direction, hit, maxDistance, layerMask);
  PhysicsSystem* system = PhysicsSystem::Current();
  bool ok = false;
  const Vec3 d = Direction(direction, ok);
  if (!system || !ok || !(maxDistance > 0.0f)) return false;
  // Bullet takes the distance between the cap centres, not the full height: points 1 apart with
  // radius 0.5 make a capsule 2 long.
  btCapsuleShape capsule(std::max(radius, 1e-4f), len);  // along its local Y
  const Quat orientation = math::FromToRotation(math::kUp, axis / len);
  // Bullet centres the capsule on its origin, so the cast starts from the midpoint of the two
  // points.
  return system->Cast((point1 + point2) * 0.5f, orientation, &capsule, d, maxDistance, layerMask, hit);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
  const uint32_t before = gLayers[static_cast<size_t>(layer1)];
  if (ignore) {
    gLayers[static_cast<size_t>(layer1)] &= ~LayerBit(layer2);
    gLayers[static_cast<size_t>(layer2)] &= ~LayerBit(layer1);
  } else {
    gLayers[static_cast<size_t>(layer1)] |= LayerBit(layer2);
    gLayers[static_cast<size_t>(layer2)] |= LayerBit(layer1);
  }
  // Both rows of a pair change together, so one row shows whether anything changed; a repeated
  // call does not disturb the system.
  if (gLayers[static_cast<size_t>(layer1)] == before) return;
  if (PhysicsSystem* system = PhysicsSystem::Current())
    system->LayerMatrixChanged(LayerBit(layer1), LayerBit(layer2), !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
  return (gLayers[static_cast<size_t>(layer1)] & LayerBit(layer2)) == 0;
}

void Physics::ResetLayerCollisions() {
  // The pairs that are off must be read before the table is refilled. With only 3 and 5 off, row 3
  // reports bit 5 and row 5 reports bit 3.
  for (int l = 0; l < 32; ++l)
    if (gLayers[static_cast<size_t>(l)] != 0xFFFFFFFFu)
      if (PhysicsSystem* system = PhysicsSystem::Current())
        system->LayerMatrixChanged(LayerBit(l), ~gLayers[static_cast<size_t>(l)], true);
  ResetLayerMatrix();
}

uint32_t Physics::GetLayerCollisionMask(int layer) {
  // An invalid layer collides with nothing here, though GetIgnoreLayerCollision answers false for
  // it.
  return ValidLayer(layer) ? gLayers[static_cast<size_t>(layer)] : 0u;
}

}  // namespace kage
