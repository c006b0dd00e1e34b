/*
 * Enters a collider in the physics system while it is enabled and answers shape queries. The
 * queries place the shape from the Transform on each call, so they see a moved object before the
 * next physics step does.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"

namespace kage {

Collider::Collider() { SetHooks(kHookNone); }

Collider::~Collider() {
  if (state_) state_->system->RemoveCollider(*this);
}

void Collider::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Current()) system->AddCollider(*this);
}

void Collider::OnDisable() {
  if (state_) state_->system->RemoveCollider(*this);
}

Bounds Collider::bounds() const { return BoundsOf(Place(*this, WorldPose(*transform()))); }

Rigidbody* Collider::attachedRigidbody() const {
  if (!gameObject()) return nullptr;
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb->isActiveAndEnabled() ? rb : nullptr;
  return nullptr;
}

Vec3 Collider::ClosestPoint(const Vec3& p) const { return ClosestPointOn(Place(*this, WorldPose(*transform())), p); }

// An inside point comes back unchanged at distance 0; the tolerance also accepts points on the
// surface despite rounding.
bool Collider::ContainsPoint(const Vec3& p) const { return glm::length(ClosestPoint(p) - p) <= 1e-5f; }

KAGE_REGISTER(Collider, Behaviour) {
  t.Field("center", &Collider::center);
  t.Field("isTrigger", &Collider::isTrigger);
}

}  // namespace kage
