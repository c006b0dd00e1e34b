// The Combat step: on foot with a weapon drawn. Sword slashes, bow shots with
// their arrow release, and the shuriken throw of the Base step.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/hero/hero_ctrl.h"
#include "game/hero/hero_models.h"
#include "game/weapons/projectile.h"

namespace kage {
namespace {

constexpr int kSwordHit1Sound = 2;
constexpr int kSwordHit2Sound = 3;
constexpr int kThrowSound = 7;
constexpr int kArrowReleaseSound = 8;  // the sound manager starts it 1 s late, with the arrow
constexpr float kSlashRelease = 0.4f;  // a slash ends here unless its button is held
constexpr float kNockArrow = 0.2f;     // from the fire press until the arrow shows on the bow
constexpr float kLooseArrow = 0.8f;    // then until it flies
constexpr float kThrowSpawn = 0.3f;    // from the throw until the shuriken leaves the hand
constexpr float kThrowRecover = 0.3f;  // then until the next throw
constexpr float kSpawnSlack = 0.05f;  // m short of a wall a blocked projectile starts
// Bones, the hero, guards, their blows and projectiles never block a spawn: a guard
// at point blank is to be hit.
constexpr uint32_t kPassedBySpawnCheck = (1u << 8) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13);
constexpr float kStrikeTurnReach = 2.5f;  // a locked guard this near is at hand: he draws the blows

}  // namespace

void HeroCtrl::_Combat() {
  if (in.doCombat && canDrawHolster && !weaponChangePending) PutAwayForNextWeapon();

  st = anim->GetCurrentAnimatorStateInfo(0);
  const float dt = Time::fixedDeltaTime;
  if (grounded) {
    // Armed, the jump needs no canJump and launches from any state but a jump or landing.
    if (in.doJumpDown && !st.IsTag("Jump") && !st.IsTag("Land")) StartJump(true);
    KeepVerticalVelocity();
    if (canRotate) TurnByMouseX(dt);
    CombatAttacks();
    if (in.doWalk) WalkToggle(st.IsTag("WalkTree"));
    WallGround();
    LandingTimerGrounded(dt);
  } else {
    LandingTimerAirborne(dt);
    if (canRotate) TurnByMouseX(dt);
    WallRun();
  }

  if (anim->IsInTransition(0)) return;
  if (st.IsTag("Jump") || st.IsTag("LedgeJump")) SetBool("Jump", false);
  // Holding fire keeps the bow drawn.
  if (st.IsTag("Shoot") && !in.doAtk1) SetBool("Attack1", false);
  // Holding a button chains its slashes; the last of each combo ends it.
  EndCombo({"SwordCombo_L.slash1", "SwordCombo_L.slash2"}, "SwordCombo_L.slash2.5", kSlashRelease, in.doAtk1,
           "Attack1");
  EndCombo({"SwordCombo_R.slash3", "SwordCombo_R.slash4"}, "SwordCombo_R.slash5", kSlashRelease, in.doAtk2,
           "Attack2");
  ClearWallRunOnGround();
}

// The camera turns the hero to the guard locked on to him only while he
// moves; a punch, kick or slash struck standing still goes that guard's way
// too when he is at hand. Arrows and shurikens keep the heading the player
// aimed, and a lock left by a guard who gave up draws no blow.
void HeroCtrl::FaceFoeOnStrike() {
  const bool melee = baseState == BaseState::Base ||
                     (baseState == BaseState::Combat && weaponState == WeaponState::Sword);
  if (!melee || (!in.doAtk1Down && !in.doAtk2Down)) return;
  const Transform* foe = ememyForTarget.Get();
  if (!foe) return;
  Transform* t = transform();
  Vec3 to = foe->position() - t->position();
  to.y = 0.0f;
  const float distance = glm::length(to);
  if (distance < 1e-3f || distance > kStrikeTurnReach) return;
  t->LookAt(t->position() + to);
}

void HeroCtrl::CombatAttacks() {
  if (in.doAtk1Down && !st.IsTag("Attack1")) {
    SetBool("Attack1", true);
    SetBool("Walking", false);
    if (weaponState == WeaponState::Sword) {
      PlaySound(kSwordHit1Sound);
    } else if (weaponState == WeaponState::Bow) {
      if (maxArrowContains <= 0) {
        // No arrows: no shot at all.
        in.doAtk1Down = false;
        SetBool("Attack1", false);
        SetBool("Walking", false);
      } else if (!isArrowReleased) {
        PlaySound(kArrowReleaseSound);
        isArrowReleased = true;
        StartCoroutine(HideArrow());
      }
    }
  } else if (in.doAtk2Down && !st.IsTag("Attack2") && weaponState == WeaponState::Sword) {
    // Only the sword has a second attack: set with the bow, nothing would
    // clear it and the next weapon would strike on its own.
    SetBool("Attack2", true);
    SetBool("Walking", false);
    if (weaponState == WeaponState::Sword) PlaySound(kSwordHit2Sound);
  }
}

Routine HeroCtrl::HideArrow() {
  co_await WaitForSeconds{kNockArrow};
  SetModelVisible(weapons.bow_Arrow.Get(), true);
  co_await WaitForSeconds{kLooseArrow};
  --maxArrowContains;
  SetModelVisible(weapons.bow_Arrow.Get(), false);
  SpawnAt(Arrow, ArrowPosition);
  isArrowReleased = false;
}

void HeroCtrl::ThrowSurriken() {
  if (maxSurrikenContains < 1) {
    isSurrikenThrow = false;
    in.doThrow = false;
    SetBool("Throw", false);
    return;
  }
  isSurrikenThrow = true;
  --maxSurrikenContains;
  SetBool("Throw", true);
  PlaySound(kThrowSound);
  StartCoroutine(showSurrikenThrow());
}

Routine HeroCtrl::showSurrikenThrow() {
  co_await WaitForSeconds{kThrowSpawn};
  SpawnAt(weapons.surrikens, surrikenHandPosition);
  co_await WaitForSeconds{kThrowRecover};
  isSurrikenThrow = false;
}

// A projectile leaves from its spawn point, facing the way it does. The point
// stands ahead of him, so with his nose to a wall it lies in or beyond the wall:
// then the projectile starts on his side of it and strikes it at once, rather
// than flying on behind it.
void HeroCtrl::SpawnAt(const Ref<GameObject>& original, const Ref<GameObject>& at) {
  const GameObject* o = original.Get();
  const GameObject* point = at.Get();
  if (!o || !point) return;
  Vec3 spawn = point->transform()->position();
  Vec3 from = transform()->position();
  from.y = spawn.y;
  const Vec3 reach = spawn - from;
  const float length = glm::length(reach);
  RaycastHit wall;
  const bool blocked = length > kSpawnSlack &&
                       Physics::Raycast(from, reach / length, wall, length, ~kPassedBySpawnCheck);
  if (blocked) spawn = wall.point - reach / length * kSpawnSlack;
  GameObject* copy = Instantiate(*o, spawn, point->transform()->rotation());
  if (blocked && copy)
    if (auto* flight = copy->GetComponent<DestoryWeapon>()) flight->releaseTime = 0.0f;
}

}  // namespace kage
