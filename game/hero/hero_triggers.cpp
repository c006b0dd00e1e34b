// The level talks to the hero through named trigger volumes: water, goal
// rings, the prisoners' door, cries for help, climbing zones and ammunition
// pickups.
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/math/bounds.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/audio/sound_manager.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/door.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/session/ring.h"

namespace kage {
namespace {

constexpr int kPickupAmmo = 10;
constexpr int kItemPickSound = 15;
constexpr int kHelpMeVoice = 4;  // 4 and 5: the two help-me calls
constexpr float kSinkSpeed = 5.0f;

bool Contains(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

}  // namespace

void HeroCtrl::OnTriggerEnter(Collider& c) {
  GameObject* other = c.gameObject();
  const std::string& name = other->name;
  SoundManager* sm = mSoundManager.Get();
  if (name == "WaterTrigger") {
    EnterWater(c);
    return;
  }
  if (Contains(name, "Ring")) {
    Rigidbody* rb = body.Get();
    const bool wasKinematic = rb && rb->isKinematic();
    if (rb) rb->SetKinematic(true);
    if (Ring* ring = other->GetComponent<Ring>()) ring->checkNextState(transform(), sm);
    // A ring that leaves the game in play (one that showed the next of a
    // chain) gives his body back as it was: he swims and falls on to the next.
    if (rb && GameConstants::currentGameState == GameState::GamePlay) rb->SetKinematic(wasKinematic);
    return;
  }
  if (name == "LockupGate") {
    if (Door* door = other->GetComponent<Door>()) door->OpenDoor(sm);
    return;
  }
  if (name == "HelpUs") {
    if (sm) sm->PlayVoiceOverSound(kHelpMeVoice + Random::Range(0, 10000) % 2);
    return;
  }
  if (name == "Climb") {
    if (HUD* hud = mHUD.Get()) hud->isClimbBtnVisible = true;
    return;
  }
  const bool arrows = Contains(name, "Arrows");
  if (!arrows && !Contains(name, "Surrikens")) return;
  // Off at once: another collider of the hero must not collect it again before it goes.
  if (auto* sphere = other->GetComponent<SphereCollider>()) sphere->SetEnabled(false);
  Destroy(other);
  (arrows ? maxArrowContains : maxSurrikenContains) += kPickupAmmo;
  if (sm) sm->PlaySound(kItemPickSound);
}

void HeroCtrl::OnTriggerExit(Collider& c) {
  const std::string& name = c.gameObject()->name;
  if (name == "WaterTrigger") {
    LeaveWater();
    return;
  }
  if (name == "Climb")
    if (HUD* hud = mHUD.Get()) hud->isClimbBtnVisible = false;
}

// Not as a ragdoll: the loose bodies fall through water as they are.
void HeroCtrl::EnterWater(const Collider& c) {
  if (!canSwim || baseState == BaseState::PhysX) return;
  distY = c.bounds().max.y;
  if (Rigidbody* rb = body.Get()) {
    rb->SetUseGravity(false);
    rb->SetVelocity(Vec3(0.0f, -kSinkSpeed, 0.0f));
  }
  // Without a swim controller he sinks, weightless, in the state he was in.
  if (!animCtrl.swim || !anim) return;
  anim->SetController(animCtrl.swim);
  StartCoroutine(JustHolster());
  baseState = BaseState::Swim;
}

void HeroCtrl::LeaveWater() {
  if (!canSwim || baseState == BaseState::PhysX) return;
  distY = 0.0f;
  Rigidbody* rb = body.Get();
  if (rb) rb->SetUseGravity(true);
  if (!animCtrl.baseC || !anim) return;
  if (rb) rb->drag = baseDrag;
  anim->SetController(animCtrl.baseC);
  baseState = BaseState::Base;
}

}  // namespace kage
