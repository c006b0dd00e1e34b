// Blows the hero takes: the hit reaction, the 2-second hit window, death and
// the priest's shield. The ragdoll is hero_ragdoll.cpp.
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_burst.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

constexpr int kHitSound = 12;
constexpr int kDeathSound = 13;
constexpr float kBloodHeight = 1.25f;
constexpr float kShieldHeight = 1.12f;
constexpr float kShieldIndicatorDelay = 2.0f;  // the burst plays out before the ring shows
constexpr float kEffectLife = 2.0f;            // an effect copy without a burst of its own

}  // namespace

GameObject* HeroCtrl::shieldObject() const { return shield.Get(); }

void HeroCtrl::GotHit(int hittingAmount) {
  // A living hero takes every hit; a dead one only outside the window of the last.
  if (isDied && isGotHit) return;
  StartCoroutine(DeActiveActions());

  if (GameConstants::isShieldVisible) {
    SetTrigger("defendTig");
    SetBool("defend", false);
    return;
  }

  SetBool("isDied01", false);
  SetBool("isDied02", false);
  SetTrigger("gotHit");
  SetBool("Attack1", false);
  SetBool("Attack2", false);
  PlaySound(kHitSound);
  SpawnEffect(bloodParticle, kBloodHeight);

  currentHealth -= hittingAmount;
  if (currentHealth > 0) return;
  isDied = true;
  currentHealth = 0;
  GameConstants::currentGameState = GameState::LevelFailed;
  Died();
}

Routine HeroCtrl::DeActiveActions() {
  // Each hit runs its own; the first to finish closes the window for all.
  isGotHit = true;
  co_await delayGotHit;
  SetBool("Attack1", false);
  SetBool("Attack2", false);
  SetBool("defend", false);
  isGotHit = false;
}

void HeroCtrl::Died() {
  PlaySound(kDeathSound);
  if (Rigidbody* rb = body.Get()) rb->SetKinematic(true);
  const int variant = Random::Range(0, 10000) % 2 + 1;
  SetBool(variant == 1 ? "isDied01" : "isDied02", true);
}

void HeroCtrl::showShieldOnPlayer() {
  GameConstants::isShieldVisible = true;
  SpawnEffect(shieldParticle, 0.0f);
  StartCoroutine(showShieldEffectOnPlayer());
}

Routine HeroCtrl::showShieldEffectOnPlayer() {
  co_await WaitForSeconds{kShieldIndicatorDelay};
  if (const GameObject* original = shieldIndicator.Get()) {
    const Vec3 at = transform()->position() + Vec3(0.0f, kShieldHeight, 0.0f);
    GameObject* ring = Instantiate(*original, at, Quat(1, 0, 0, 0));
    ring->transform()->SetParent(transform(), true);  // rides along with him
    shield = ring;
  }
  co_await WaitForSeconds{GameConstants::Shield_Time};
  GameConstants::isShieldVisible = false;
  if (GameObject* ring = shield.Get()) Destroy(ring);
  shield = nullptr;
}

// A one-off effect copy above the hero's feet, unrotated; it goes once its burst has played.
GameObject* HeroCtrl::SpawnEffect(const Ref<GameObject>& original, float raise) {
  const GameObject* o = original.Get();
  if (!o) return nullptr;
  GameObject* copy = Instantiate(*o, transform()->position() + Vec3(0.0f, raise, 0.0f), Quat(1, 0, 0, 0));
  const auto* burst = copy->GetComponent<ParticleBurst>();
  Destroy(copy, burst ? burst->lifetime : kEffectLife);
  return copy;
}

}  // namespace kage
