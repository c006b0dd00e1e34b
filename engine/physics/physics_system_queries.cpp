// Ray and shape casts against the Bullet world. Triggers, bodies with no solid
// collider and colliders outside the layer mask are never hit; nor is a collider
// that holds the ray's origin, or that a cast shape overlaps where it starts.
#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"

namespace kage {
namespace {

constexpr float kMaxCast = 10000.0f;  // metres: stands in for an infinite reach
constexpr float kStartSlack = 1e-4f;  // metres: a cast hit closer than this overlaps at the start

// Early filter on whole objects. A body's layers are the union of its colliders' layers, so
// passing here only means some child may match; HitCollider then checks the child that was struck.
bool Queryable(const btBroadphaseProxy* proxy, uint32_t mask) {
  const Entry* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  return e && e->kind != EntryKind::Trigger && !e->empty && (e->layers & mask);
}

// Maps a Bullet hit to a collider. Bullet passes the child index of a compound in m_triangleIndex;
// without shape info, -1 is passed instead. Null means the struck child is outside the mask, even
// if a sibling on the same body is inside it.
ColliderState* HitCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, uint32_t mask) {
  const Entry* e = EntryOf(o);
  if (!e) return nullptr;
  ColliderState* c = ColliderOf(*e, info ? info->m_triangleIndex : -1);
  return c && (LayerBit(c->layer) & mask) ? c : nullptr;
}

class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(uint32_t mask, const Vec3& origin) : mask_(mask), origin_(origin) {
    // Picks Bullet's GJK ray test against convex shapes instead of its faster, approximate
    // default.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Queryable(proxy, mask_); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = HitCollider(r.m_collisionObject, r.m_localShapeInfo, mask_);
    // Returning the unchanged closest fraction ignores this hit without shortening the ray, so a
    // collider farther along can still be found.
    if (!c || c->collider->ContainsPoint(origin_)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
  ColliderState* hit = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  uint32_t mask_;
  Vec3 origin_;
};

class SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCallback(uint32_t mask, float length) : mask_(mask), length_(length) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Queryable(proxy, mask_); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // The fraction is relative to the cast, so it is turned into metres first: on a 2 m cast,
    // fractions below 0.00005 are dropped.
    if (r.m_hitFraction * length_ < kStartSlack) return m_closestHitFraction;
    ColliderState* c = HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo, mask_);
    if (!c) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = c;
    point = r.m_hitPointLocal;  // world space, whatever the name says
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
  ColliderState* hit = nullptr;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};

 private:
  uint32_t mask_;
  float length_;
};

}  // namespace

// A null shape casts a ray; any other must be convex, because it is downcast unchecked. The
// direction must have unit length for the distance to be in metres. The hit is written only when
// the result is true.
bool PhysicsSystem::Cast(const Vec3& origin, const Quat& orientation, const btCollisionShape* shape,
                         const Vec3& direction, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
  // Colliders enabled since the last step are there to be hit.
  SyncStructure();
  // Capping the length keeps the end point finite when the caller passes infinity.
  const float length = std::min(maxDistance, kMaxCast);
  const Vec3 end = origin + direction * length;
  ColliderState* found = nullptr;
  float fraction = 1.0f;
  Vec3 point(0.0f), normal(0.0f);
  if (!shape) {
    RayCallback cb(layerMask, origin);
    world_->rayTest(ToBt(origin), ToBt(end), cb);
    found = cb.hit;
    fraction = cb.m_closestHitFraction;
    point = origin + direction * (fraction * length);
    normal = FromBt(cb.normal);
  } else {
    SweepCallback cb(layerMask, length);
    const btQuaternion q = ToBt(orientation);
    // Both ends share one rotation, so the shape slides without turning.
    world_->convexSweepTest(static_cast<const btConvexShape*>(shape), btTransform(q, ToBt(origin)),
                            btTransform(q, ToBt(end)), cb, 0.0f);
    found = cb.hit;
    fraction = cb.m_closestHitFraction;
    point = FromBt(cb.point);
    normal = FromBt(cb.normal);
  }
  if (!found) return false;
  hit.collider = found->collider;
  // Fractions run from 0 to 1 over the capped length: 0.25 of a 20 m cast gives 5 m.
  hit.distance = fraction * length;
  hit.point = point;
  hit.normal = math::Normalize(normal);
  return true;
}

}  // namespace kage
