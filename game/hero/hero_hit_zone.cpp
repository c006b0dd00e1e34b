/*
 * Passes first and continuing trigger touches alike to the hero, naming the zone that was touched;
 * a touch is dropped unless both references are set.
 */
#include "game/hero/hero_hit_zone.h"

#include "engine/core/type_registry.h"
#include "game/hero/hero_ctrl.h"
#include "game/weapons/player_weapon.h"

namespace kage {

HeroHitZone::HeroHitZone() { SetHooks(kHookNone); }

void HeroHitZone::OnTriggerEnter(Collider& other) { OnTriggerStay(other); }

void HeroHitZone::OnTriggerStay(Collider& other) {
  HeroCtrl* h = hero.Get();
  PlayerWeapon* z = zone.Get();
  if (h && z) h->OnHitZoneTouch(*z, other);
}

KAGE_REGISTER(HeroHitZone, Behaviour) { t.Field("hero", &HeroHitZone::hero).Field("zone", &HeroHitZone::zone); }

}  // namespace kage
