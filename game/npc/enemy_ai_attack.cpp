// The guard's blows: one attack routine per guard switches its hit zones on
// and off at the cadence drawn at start-up and, while the guard stands next
// to the hero, starts an attack clip with its sound. A zone that touches the
// hero during the clip lands the attack's one blow.
#include <array>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"
#include "game/session/game_constants.h"
#include "game/weapons/player_weapon.h"

namespace kage {
namespace {

struct AttackKind {
  std::array<std::string_view, 2> clips;  // by variant digit 1, 2
  int sound;
};

constexpr AttackKind kSword{{"sword01", "sword02"}, 2};
constexpr AttackKind kPunch{{"punch01", "punch02"}, 4};
constexpr AttackKind kKick{{"kicking01", "kicking02"}, 5};

bool AttackClipPlaying(const NpcBody& body) {
  return body.IsPlayingAny({"punch01", "punch02", "kicking01", "kicking02", "sword01", "sword02"});
}

}  // namespace

void EnemyAI::WeaponActivated(bool isActivated) {
  for (const Ref<BoxCollider>& c : weaponColliders)
    if (BoxCollider* box = c.Get()) box->SetEnabled(isActivated);
}

Routine EnemyAI::HittingToPlayerWithWeapon() { return HittingToPlayer(true); }

Routine EnemyAI::HittingToPlayerWithoutWeapon() { return HittingToPlayer(false); }

// Zones live for the first half of each cycle, dead for the second; the
// cycle runs from start-up on, not from the moment the guard reaches the hero.
Routine EnemyAI::HittingToPlayer(bool armed) {
  for (;;) {
    co_await attackingDelayTime;
    WeaponActivated(false);
    co_await attackingDelayTime;
    const HeroCtrl* hero = mPlayerController.Get();
    if (hero && hero->isDied) {
      isReached = false;
      isPatrolling = true;
      isStartTracking = false;
    } else if (isReached && !isDied && !isGotHit && GameConstants::currentGameState == GameState::GamePlay) {
      StartAttack(armed);
    }
  }
}

void EnemyAI::StartAttack(bool armed) {
  WeaponActivated(true);
  const int r = Random::Range(0, 10000);
  const int n = Random::Range(0, 1000);
  const size_t variant = static_cast<size_t>(n % 2);
  const AttackKind& kind = r % 2 == 1 ? (armed ? kSword : kPunch) : kKick;
  attackLanded = false;
  body.Play(kind.clips[variant]);
  PlaySound(kind.sound);
}

void EnemyAI::OnHitZoneTouch(PlayerWeapon& zone, Collider& other) {
  if (attackLanded || !zone.gameObject()->CompareTag("Weapon")) return;
  Rigidbody* rb = other.attachedRigidbody();
  GameObject* target = rb ? rb->gameObject() : other.gameObject();
  if (!target || !target->CompareTag("Player") || !AttackClipPlaying(body)) return;
  attackLanded = true;
  zone.WeaponAttack(target);
  isAlwaysTracking = true;
}

}  // namespace kage
