/*
 * Turns a blow that has landed into its effect on the body struck. The weapon kind picks a table
 * row of power and flags, WeaponAttack settles what a shield refuses and counts the projectile
 * hits, and AttackEffect passes the blow on according to the target's tag. HittingPower reads the
 * same table without striking.
 */
#include "game/weapons/player_weapon.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/weapons/hit_targets.h"

namespace kage {
namespace {

struct WeaponRow {
  int power;
  bool canBlock;
  bool isArrow;
};

// Rows stand in the order of PlayerWeapon::Weapon, because Row uses the enum's value as the index:
// Arrow is 4 and gets {1000, false, true}. A new kind needs its row at its own value and a larger
// array.
constexpr std::array<WeaponRow, 8> kWeaponTable{{
    {20, true, false},    // Left_Hand
    {20, true, false},    // Right_Hand
    {30, true, false},    // Left_Leg
    {30, true, false},    // Right_Leg
    {1000, false, true},  // Arrow
    {50, false, false},   // Surriken
    {50, true, false},    // Sword
    {10, true, false},    // Sheild
}};

// Null for a value outside the table, such as -1 or 8. currentWeapon is a registered field, so its
// value need not be one of the named kinds.
const WeaponRow* Row(PlayerWeapon::Weapon w) {
  const auto i = static_cast<std::int32_t>(w);
  if (i < 0 || i >= static_cast<std::int32_t>(kWeaponTable.size())) return nullptr;
  return &kWeaponTable[static_cast<std::size_t>(i)];
}

}  // namespace

PlayerWeapon::PlayerWeapon() { SetHooks(kHookNone); }

int PlayerWeapon::HittingPower(Weapon w) {
  const WeaponRow* row = Row(w);
  return row ? row->power : -1;
}

void PlayerWeapon::WeaponAttack(GameObject* target) {
  const WeaponRow* row = Row(currentWeapon);
  if (!row || !target) return;
  const bool projectile = currentWeapon == Weapon::Arrow || currentWeapon == Weapon::Surriken;
  if (projectile) {
    auto* enemy = target->CompareTag("Enemy") ? target->GetComponent<EnemyHitTarget>() : nullptr;
    // True means the target refuses projectiles, whatever the name suggests.
    if (enemy && enemy->isArrowAndSurrikenAccepted) {
      if (GameObject* o = GameObject::FindWithTag("HUD"))
        if (HUD* hud = o->GetComponent<HUD>())
          hud->showWarnningForUser(currentWeapon == Weapon::Arrow
                                       ? "Warning! They have shield, You can't kill him with arrows."
                                       : "Warning! They have shield, You can't kill him with surriken.");
      // Leaves before the counters and AttackEffect, so a refused shot neither counts nor hurts.
      return;
    }
    // Counted per hit that gets through, whatever it strikes.
    if (currentWeapon == Weapon::Arrow)
      ++GameConstants::EnemyDiedByArrowCounter;
    else
      ++GameConstants::EnemyDiedBySurrikenCounter;
  }
  AttackEffect(target, row->power, row->canBlock, row->isArrow);
}

// The tag picks the branch and the component takes the blow; a tagged object without the matching
// component is left unharmed.
void PlayerWeapon::AttackEffect(GameObject* target, int pHittingPower, bool isDefend, bool isArrow) {
  if (target->CompareTag("Enemy")) {
    if (auto* enemy = target->GetComponent<EnemyHitTarget>()) enemy->GotHit(pHittingPower, isDefend, isArrow);
  } else if (target->CompareTag("Player")) {
    // The hero takes half, in whole numbers: a sword's 50 costs him 25. The parry and arrow flags
    // are not passed to him.
    if (auto* hero = target->GetComponent<HeroCtrl>()) hero->GotHit(pHittingPower / 2);
  } else if (target->CompareTag("Civillion")) {
    if (auto* civilian = target->GetComponent<CivilianHitTarget>()) civilian->showDiedCivilion();
  }
}

KAGE_REGISTER(PlayerWeapon, Behaviour) {
  t.Field("currentWeapon", &PlayerWeapon::currentWeapon).Method("WeaponAttack", &PlayerWeapon::WeaponAttack);
}

KAGE_REGISTER(EnemyHitTarget, Behaviour) {
  t.Field("isArrowAndSurrikenAccepted", &EnemyHitTarget::isArrowAndSurrikenAccepted)
      .Method("GotHit", &EnemyHitTarget::GotHit);
}

KAGE_REGISTER(CivilianHitTarget, Behaviour) { t.Method("showDiedCivilion", &CivilianHitTarget::showDiedCivilion); }

}  // namespace kage
