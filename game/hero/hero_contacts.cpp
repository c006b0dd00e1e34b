// The hero's melee blows. They land through his own hit zones: the limb zones
// below his hands and feet, which clip events switch on for the moment of a
// blow, and the hand sword. A zone touching a body tagged "Enemy" while his
// state carries "Attack1" or "Attack2" strikes it, once per target and swing.
// And through his body: a guard's own hit zone that bumps into him while he
// attacks strikes that guard.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"
#include "game/hero/hero_hit_zone.h"
#include "game/weapons/player_weapon.h"

namespace kage {
namespace {

bool IsLimb(int kind) { return kind >= 0 && kind <= static_cast<int>(PlayerWeapon::Weapon::Right_Leg); }

bool IsAttackState(const AnimatorStateInfo& st) { return st.IsTag("Attack1") || st.IsTag("Attack2"); }

}  // namespace

void HeroCtrl::GatherHitZone(GameObject* go) {
  auto* zone = go->GetComponent<PlayerWeapon>();
  auto* collider = go->GetComponent<Collider>();
  if (!zone || !collider || !go->CompareTag("Weapon")) return;
  HeroHitZone* relay = go->GetComponent<HeroHitZone>();
  if (!relay) relay = go->AddComponent<HeroHitZone>();
  relay->hero = this;
  relay->zone = zone;
  const int kind = static_cast<int>(zone->currentWeapon);
  hitZones.push_back({zone, collider, kind});
  // Limbs strike only while a clip holds them on.
  if (IsLimb(kind)) collider->SetEnabled(false);
}

void HeroCtrl::SetHitZones(int kind, bool on) {
  for (const HitZoneSlot& s : hitZones)
    if (Collider* c = s.collider.Get(); c && s.kind == kind) c->SetEnabled(on);
  if (on && IsLimb(kind)) limbZonesOn = true;
}

void HeroCtrl::HitZoneOn(int kind) { SetHitZones(kind, true); }

void HeroCtrl::HitZoneOff(int kind) { SetHitZones(kind, false); }

bool HeroCtrl::Attacking() const {
  return (baseState == BaseState::Base || baseState == BaseState::Combat) && IsAttackState(st);
}

void HeroCtrl::TrackSwing() {
  if (!Attacking()) {
    struckCount = 0;
    swingHash = 0;
    if (limbZonesOn) {
      for (const HitZoneSlot& s : hitZones)
        if (Collider* c = s.collider.Get(); c && IsLimb(s.kind)) c->SetEnabled(false);
      limbZonesOn = false;
    }
    return;
  }
  // A new attack state, or a new pass of a looping one, is a new swing.
  const int pass = static_cast<int>(std::floor(st.normalizedTime));
  if (st.fullPathHash == swingHash && pass == swingPass) return;
  swingHash = st.fullPathHash;
  swingPass = pass;
  struckCount = 0;
}

void HeroCtrl::OnHitZoneTouch(PlayerWeapon& zone, Collider& other) {
  if (!Attacking()) return;
  Rigidbody* rb = other.attachedRigidbody();
  GameObject* target = rb ? rb->gameObject() : other.gameObject();
  if (!target || !target->CompareTag("Enemy")) return;
  const Ref<GameObject>* begin = struck;
  const Ref<GameObject>* end = begin + struckCount;
  if (std::find_if(begin, end, [&](const Ref<GameObject>& r) { return r.Get() == target; }) != end) return;
  if (struckCount < kMaxStruck) struck[struckCount++] = target;
  zone.WeaponAttack(target);
}

// At most one blow per contact: the first point where a guard's hit zone touches him.
void HeroCtrl::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject;
  if (!other || !other->CompareTag("Enemy") || !IsAttackState(st)) return;
  for (const ContactPoint& point : collision.contacts) {
    Collider* c = point.otherCollider;
    if (!c || !c->gameObject()->CompareTag("Weapon")) continue;
    if (auto* zone = c->GetComponent<PlayerWeapon>()) zone->WeaponAttack(other);
    return;
  }
}

}  // namespace kage
