// What reaches a civilian's body: a projectile kills him at once, and any
// blow through a hit zone does; the dead lie still with their colliders off.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "game/audio/sound_manager.h"
#include "game/npc/civilian_panic_sphere.h"
#include "game/npc/civillion_ai.h"
#include "game/session/hud.h"
#include "game/weapons/player_weapon.h"
#include "game/weapons/projectile_hit.h"

namespace kage {
namespace {

constexpr int kDeathSound = 13;

}  // namespace

void CivillionAI::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject;
  // Civilians swing no blows today, but a hit zone of theirs would land like a guard's.
  if (other && other->CompareTag("Player") &&
      body.IsPlayingAny({"punch01", "punch02", "kicking01", "kicking02", "sword01", "sword02"})) {
    for (const ContactPoint& p : collision.contacts) {
      if (!p.thisCollider || !p.thisCollider->gameObject()->CompareTag("Weapon")) continue;
      if (auto* zone = p.thisCollider->gameObject()->GetComponent<PlayerWeapon>()) zone->WeaponAttack(other);
      break;
    }
  }
  TakeProjectile(collision, *gameObject());
}

void CivillionAI::showDiedCivilion() {
  if (isDied) return;
  isDied = true;
  if (NavMeshAgent* a = body.agent()) a->Stop();
  SwitchOffColliders();
  body.Play("death0" + std::to_string(Random::Range(0, 10000) % 5 + 1));
  PlaySound(kDeathSound);
  body.SetKinematic(true);
  Log::Info("Died:{}", gameObject()->name);
}

// His body's box and the panic sphere, on him or on its own child; the
// ragdoll's dormant bone colliders are off already.
void CivillionAI::SwitchOffColliders() {
  if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
  if (auto* sphere = GetComponent<SphereCollider>()) sphere->SetEnabled(false);
  if (auto* relay = gameObject()->GetComponentInChildren<CivilianPanicSphere>())
    if (auto* sphere = relay->GetComponent<SphereCollider>()) sphere->SetEnabled(false);
}

void CivillionAI::PlaySound(int id) {
  if (HUD* hud = mHUD.Get())
    if (SoundManager* sm = hud->mSoundManager.Get()) sm->PlaySound(id);
}

}  // namespace kage
