// The panic: the hero inside a civilian's trigger volume makes him cower for
// two seconds and run to his next waypoint. The priest instead prays, blesses
// a hero who has no shield yet and leaves.
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_burst.h"
#include "game/audio/sound_manager.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/civillion_ai.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {
namespace {

constexpr float kBlessingHeight = 0.656f;
constexpr float kBlessingSeconds = 2.0f;  // the prayer before the shield, and again before he goes
constexpr int kMaleVoiceOver = 7;
constexpr int kFemaleVoiceOver = 6;

}  // namespace

void CivillionAI::OnTriggerEnter(Collider& other) {
  if (isTerrified || isDied || !other.gameObject()->CompareTag("Player")) return;
  isTerrified = true;
  StartCoroutine(showTerrifing(other.gameObject()));
}

Routine CivillionAI::showTerrifing(Ref<GameObject> hero) {
  body.SetSpeed(0.0f);
  if (isPriest && !GameConstants::isShieldVisible) {
    Bless(hero.Get());
    co_await WaitForSeconds{kBlessingSeconds};
    if (GameObject* h = hero.Get())
      if (HeroCtrl* ctrl = h->GetComponent<HeroCtrl>()) ctrl->showShieldOnPlayer();
    co_await WaitForSeconds{kBlessingSeconds};
    Destroy(gameObject());
    co_return;
  }
  if (!isPriest) {
    body.Play("terrified");
    PlayVoiceOver(isMale ? kMaleVoiceOver : kFemaleVoiceOver);
  }
  co_await WaitForSeconds{kPanicSeconds};
  if (isDied) co_return;
  if (isTrackOnExitPoint) {
    // A freed prisoner's fright ends in his run for the exit: sent to a
    // waypoint in his cell he would be taken for arrived and vanish there.
    EscapeToExitPoint();
  } else {
    NextWayPointInOrder();
    WalkOrRun(true);
  }
  isTerrified = false;
}

void CivillionAI::Bless(GameObject* hero) {
  body.Play("dua");
  if (const GameObject* effect = shieldParticleEffect.Get()) {
    GameObject* copy =
        Instantiate(*effect, transform()->position() + Vec3(0.0f, kBlessingHeight, 0.0f), Quat(1, 0, 0, 0));
    // Gone once its sparks have faded; the priest himself does not stay to see it.
    const auto* burst = copy->GetComponent<ParticleBurst>();
    Destroy(copy, burst ? burst->lifetime : kBlessingSeconds);
  }
  if (hero) FaceUpright(*transform(), hero->transform()->position());
}

void CivillionAI::PlayVoiceOver(int id) {
  if (HUD* hud = mHUD.Get())
    if (SoundManager* sm = hud->mSoundManager.Get()) sm->PlayVoiceOverSound(id);
}

}  // namespace kage
