/*
 * Pushes a projectile along one local axis while timers run beside it. Start launches the timers
 * as separate routines, so the lifetime runs out whether or not anything was hit. One timer sets
 * isReleased, which lets OnCollisionEnter set isCollide, and that ends the push in FixedUpdate.
 */
#include "game/weapons/projectile.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace kage {
namespace {

constexpr int kBoneLayer = 8;  // every mannequin's bones
constexpr int kHeroLayer = 10;

}  // namespace

DestoryWeapon::DestoryWeapon() { SetHooks(kHookFixedUpdate); }

void DestoryWeapon::Start() {
  Physics::IgnoreLayerCollision(kLayer, kBoneLayer);
  Physics::IgnoreLayerCollision(kLayer, kHeroLayer);
  body = GetComponent<Rigidbody>();
  isReleased = false;
  StartCoroutine(SetWeaponRelease());
  // Read once, so isSurriken must be set before Start runs; a moveDirection set earlier is
  // overwritten here.
  moveDirection = FlightAxis(isSurriken);
  if (!isSurriken) StartCoroutine(showInnerCamera());
  StartCoroutine(DestoryWeaponOnTimeComplete());
}

void DestoryWeapon::FixedUpdate() {
  if (isCollide) return;
  // The force is relative to the body, so the push turns with it if the projectile rotates in
  // flight.
  if (Rigidbody* rb = body.Get()) rb->AddRelativeForce(moveDirection * kDriveForce, ForceMode::Force);
}

void DestoryWeapon::OnCollisionEnter(const Collision& collision) {
  if (!isReleased || isCollide) return;
  // A guard's body does not stop it: the guard takes the blow and removes it.
  if (collision.gameObject && collision.gameObject->name == "Enemy") return;
  isCollide = true;
}

Routine DestoryWeapon::SetWeaponRelease() {
  co_await WaitForSeconds{releaseTime};
  isReleased = true;
}

Routine DestoryWeapon::showInnerCamera() {
  Transform* t = transform();
  // The view is the second child, so a projectile with fewer than two children shows none.
  GameObject* view = t->childCount() > 1 ? t->GetChild(1)->gameObject() : nullptr;
  if (!view) co_return;
  view->SetActive(true);
  co_await camDelay;
  view->SetActive(false);
}

Routine DestoryWeapon::DestoryWeaponOnTimeComplete() {
  // Counted from Start, not from the release or the hit.
  co_await WaitForSeconds{DestroyTime};
  Destroy(gameObject());
}

KAGE_REGISTER(DestoryWeapon, Behaviour) {
  t.Field("DestroyTime", &DestoryWeapon::DestroyTime)
      .Field("releaseTime", &DestoryWeapon::releaseTime)
      .Field("isReleased", &DestoryWeapon::isReleased)
      .Field("isCollide", &DestoryWeapon::isCollide)
      .Field("isSurriken", &DestoryWeapon::isSurriken)
      .Field("moveDirection", &DestoryWeapon::moveDirection);
}

}  // namespace kage
