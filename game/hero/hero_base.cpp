// The Base step: on foot with no weapon in hand. Walking and running come from
// the animation's root motion; this step adds the discrete actions on top
// (weapon draw, shuriken throw, climb search, ragdoll check, jumps, punches and
// kicks, the walk toggle, wall probes, balancing, the landing timer) and the
// clean-ups of the parameters once their states are reached.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/audio/sound_manager.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

constexpr int kBalanceLayer = 9;
constexpr int kPunchSound = 4;
constexpr int kKickSound = 5;
constexpr float kComboRelease = 0.7f;  // a combo's first blow ends here unless the button is held
constexpr int kStoodUp = 3;            // "RandomM" once the hero is back on his feet

}  // namespace

void HeroCtrl::_Base() {
  // Entry actions: the first that applies.
  if (in.doCombat && canDrawHolster && !weaponChangePending) {
    if (!DrawNextWeapon()) return;
  } else if (in.doThrow && !isSurrikenThrow) {
    ThrowSurriken();
  } else if (in.doClimb) {
    if (!canClimb) return;
    if (ClimbSearch() && animCtrl.climb) {
      anim->SetController(animCtrl.climb);
      StartCoroutine(JustHolster());
      baseState = BaseState::Climb;
    }
  }

  // Ragdoll check on the state of the previous step.
  if (canRagdoll) {
    const bool falling = st.IsTag("Fall") && anim->IsEnabled();
    if (falling ? st.normalizedTime > startRagTime && !anim->IsInTransition(0) : startRagdoll) StartRagdoll();
  }

  st = anim->GetCurrentAnimatorStateInfo(0);
  const float dt = Time::fixedDeltaTime;
  if (grounded) {
    if (in.doJumpDown && canJump && !st.IsTag("Jump") && !st.IsTag("Land")) StartJump(!st.IsTag("LedgeJump"));
    KeepVerticalVelocity();
    if (canRotate) TurnByMouseX(dt);
    if (weaponState == WeaponState::None) {
      UnarmedAttacks();
    } else {
      RedrawOnStrike();
    }
    if (in.doWalk) WalkToggle(st.IsName("WalkTree.TreeW"));
    WallGround();
    anim->SetBool("Balancing", groundHit.collider && groundHit.collider->gameObject()->layer == kBalanceLayer);
    LandingTimerGrounded(dt);
  } else {
    LandingTimerAirborne(dt);
    if (canRotate) TurnByMouseX(dt);
    WallRun();
    if (jumpOffNext) {
      StartCoroutine(NavControllerInJump());
      SetBool("Jump", true);
      jumpOffNext = false;
      PlaySound(kJumpSound);
    }
  }

  if (anim->IsInTransition(0)) return;
  if (st.IsTag("Jump") || st.IsTag("LedgeJump")) {
    SetBool("Jump", false);
  } else if (st.IsTag("Action")) {
    SetBool("Throw", false);
  } else if (st.IsTag("StandUp")) {
    anim->SetInteger("RandomM", kStoodUp);
    SetBool("StandUp", false);
  }
  // Holding the button chains the first blow into the second; the combo ends after it.
  EndCombo({"PunchCombo.Punch1"}, "PunchCombo.Punch2", kComboRelease, in.doAtk1, "Attack1");
  EndCombo({"KickCombo.Kick1"}, "KickCombo.Kick2", kComboRelease, in.doAtk2, "Attack2");
  ClearWallRunOnGround();
}

void HeroCtrl::UnarmedAttacks() {
  if (in.doAtk1Down && !st.IsName("PunchCombo.Punch1")) {
    SetBool("Attack1", true);
    SetBool("Walking", false);
    PlaySound(kPunchSound);
  } else if (in.doAtk2Down && !st.IsName("KickCombo.Kick1")) {
    SetBool("Attack2", true);
    SetBool("Walking", false);
    PlaySound(kKickSound);
  }
}

void HeroCtrl::WalkToggle(bool walking) { SetBool("Walking", !walking); }

void HeroCtrl::StartJump(bool launch) {
  StartCoroutine(NavControllerInJump());
  SetBool("Jump", true);
  PlaySound(kJumpSound);
  if (Rigidbody* rb = body.Get(); rb && launch) rb->SetVelocity(transform()->up() * jumpHeight);
}

void HeroCtrl::KeepVerticalVelocity() {
  // On the ground no sideways drift survives: root motion alone moves the hero.
  Rigidbody* rb = body.Get();
  if (!rb || rb->isKinematic()) return;
  rb->SetVelocity(Vec3(0.0f, rb->velocity().y, 0.0f));
}

void HeroCtrl::PlaySound(int id) {
  if (SoundManager* sm = mSoundManager.Get()) sm->PlaySound(id);
}

// Hits reach a hero whose animator may be gone; the steps never run without one.
void HeroCtrl::SetBool(const char* name, bool value) {
  if (Animator* a = anim.Get()) a->SetBool(name, value);
}

void HeroCtrl::SetTrigger(const char* name) {
  if (Animator* a = anim.Get()) a->SetTrigger(name);
}

void HeroCtrl::EndCombo(std::initializer_list<const char*> chained, const char* last, float release, bool held,
                        const char* param) {
  bool ended = st.IsName(last);
  if (!ended && !held && st.normalizedTime > release)
    for (const char* name : chained) ended = ended || st.IsName(name);
  if (ended) SetBool(param, false);
}

}  // namespace kage
