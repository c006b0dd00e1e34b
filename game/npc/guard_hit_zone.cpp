#include "game/npc/guard_hit_zone.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/npc/enemy_ai.h"
#include "game/weapons/player_weapon.h"

namespace kage {

GuardHitZone::GuardHitZone() { SetHooks(kHookNone); }

void GuardHitZone::OnTriggerEnter(Collider& other) { OnTriggerStay(other); }

void GuardHitZone::OnTriggerStay(Collider& other) {
  // Found on first touch: a touch can come in the physics step before any start-up.
  if (!guard) guard = gameObject()->GetComponentInParent<EnemyAI>();
  if (!zone) zone = GetComponent<PlayerWeapon>();
  EnemyAI* g = guard.Get();
  PlayerWeapon* z = zone.Get();
  if (g && z) g->OnHitZoneTouch(*z, other);
}

KAGE_REGISTER(GuardHitZone, Behaviour) { t.Field("guard", &GuardHitZone::guard).Field("zone", &GuardHitZone::zone); }

}  // namespace kage
