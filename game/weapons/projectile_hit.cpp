/*
 * Lets a struck body take a projectile's blow once, then removes the projectile.
 */
#include "game/weapons/projectile_hit.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "game/weapons/player_weapon.h"

namespace kage {

bool TakeProjectile(const Collision& collision, GameObject& target) {
  GameObject* other = collision.gameObject;
  if (!other || !other->CompareTag("Weapon") || other->IsMarkedForDestroy()) return false;
  if (auto* zone = other->GetComponent<PlayerWeapon>()) zone->WeaponAttack(&target);
  // Removed even if a shield refused the blow, so true means spent, not hurt.
  Destroy(other);
  return true;
}

}  // namespace kage
