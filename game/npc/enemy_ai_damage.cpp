// Blows the guard takes: the parry, the health bar, blood, death with one of
// five clips, and the slow-motion failure of a guard that must not see the hero.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/minimap_marker.h"
#include "engine/ui/offscreen_marker.h"
#include "game/audio/sound_manager.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

constexpr int kParrySound = 11;
constexpr int kArrowHitSound = 9;
constexpr int kGotHitVoiceOver = 2;
constexpr int kDeathVoiceOver = 3;
constexpr float kBloodHeight = 1.25f;
constexpr float kHealthBarWidth = 2.0f;
constexpr float kBodyLingers = 1.2f;  // seconds of the death clip before the body goes still
constexpr float kCaughtTimeScale = 0.1f;
constexpr float kCaughtPause = 0.5f;  // game time

std::string Numbered(const char* stem, int digit) { return stem + std::to_string(digit); }

}  // namespace

void EnemyAI::GotHit(int healthReduce, bool isDefend, bool isArrow) {
  if (isDied) return;
  // Struck once, it never gives up, parried or not.
  isAlwaysTracking = true;
  if (Random::Range(0, 10000) % 4 == 3 && isDefend) {
    body.Play("defend");
    PlaySound(kParrySound);
    return;
  }
  if (isArrow) PlaySound(kArrowHitSound);
  AttachHealthBar();
  body.Play(Numbered("gothit0", Random::Range(0, 10000) % 2 + 1));
  PlayVoiceOver(kGotHitVoiceOver);
  if (GameObject* blood = bloodParticle.Get())
    Instantiate(*blood, transform()->position() + Vec3(0.0f, kBloodHeight, 0.0f), Quat(1, 0, 0, 0));

  currentHealth -= healthReduce;
  if (currentHealth <= 0) {
    Die();
    return;
  }
  if (isHealthBarAttached)
    if (GameObject* bar = healthBar.Get()) {
      const float remaining = 1.0f - static_cast<float>(totalHealth - currentHealth) / static_cast<float>(totalHealth);
      bar->transform()->SetLocalScale(Vec3(kHealthBarWidth, kHealthBarWidth, remaining));
    }
}

// The bar's instance rides on the guard from the first blow that lands.
void EnemyAI::AttachHealthBar() {
  GameObject* tmpl = healthBar.Get();
  if (isHealthBarAttached || !tmpl) return;
  isHealthBarAttached = true;
  Transform* t = transform();
  GameObject* instance = Instantiate(*tmpl, t->position(), t->rotation());
  instance->transform()->SetParent(t, true);
  Transform* bar = instance->transform()->childCount() > 0 ? instance->transform()->GetChild(0) : nullptr;
  healthBar = bar ? bar->gameObject() : nullptr;
}

void EnemyAI::Die() {
  isDied = true;
  // Whichever guard the hero was locked on to, the lock is dropped.
  if (HeroCtrl* hero = mPlayerController.Get(); hero && hero->ememyForTarget) hero->ememyForTarget.Reset();
  ++GameConstants::EnemyDiedCounter;
  if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
  if (isHealthBarAttached)
    if (GameObject* bar = healthBar.Get())
      if (Transform* instance = bar->transform()->parent()) instance->gameObject()->SetActive(false);
  // A dying guard does not slide on after the hero while it falls.
  if (NavMeshAgent* a = body.agent()) a->Stop();
  showDeathAnimation(false);
  if (MinimapMarker* marker = minimapMarker.Get()) marker->Remove();
}

void EnemyAI::showDeathAnimation(bool /*pIsLegHit*/) {
  body.Play(Numbered("death0", Random::Range(0, 1000) % 5 + 1));
  PlayVoiceOver(kDeathVoiceOver);
  StartCoroutine(DisableNavigation());
}

Routine EnemyAI::DisableNavigation() {
  co_await WaitForSeconds{kBodyLingers};
  if (Rigidbody* rb = body.body()) {
    rb->SetUseGravity(false);
    rb->SetKinematic(true);
  }
  if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
  if (auto* marker = GetComponent<OffscreenMarker>()) marker->SetEnabled(false);
  if (NavMeshAgent* a = body.agent()) a->SetEnabled(false);
}

Routine EnemyAI::showLevelFailed() {
  for (GameObject* o : GameObject::FindGameObjectsWithTag("Enemy"))
    if (auto* guard = o->GetComponent<EnemyAI>()) guard->isAlwaysTracking = true;
  Time::timeScale = kCaughtTimeScale;
  co_await WaitForSeconds{kCaughtPause};
  levelFailPending = false;
  // Another caught guard may have ended it already; the clock is then the HUD's.
  if (GameConstants::currentGameState == GameState::LevelFailed) co_return;
  Time::timeScale = 1.0f;
  GameConstants::currentGameState = GameState::LevelFailed;
}

void EnemyAI::PlaySound(int id) {
  if (SoundManager* sm = mSoundManager.Get()) sm->PlaySound(id);
}

void EnemyAI::PlayVoiceOver(int id) {
  if (SoundManager* sm = mSoundManager.Get()) sm->PlayVoiceOverSound(id);
}

}  // namespace kage
