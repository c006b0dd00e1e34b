/*
 * Wires the hero up at start and then moves him through two callbacks. Each physics step samples
 * the controls, probes for ground, feeds both to the animator and runs the step of the current
 * base state. The animator answers through OnAnimatorMove, which puts the clip's motion on the
 * body in Base and Combat. Outside game play both stand still, and the footstep loop is muted.
 * Revival and the registry table close the code.
 */
#include "game/hero/hero_ctrl.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/minimap.h"
#include "engine/ui/touch_stick.h"
#include "game/audio/sound_manager.h"
#include "game/camera/hero_camera.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {
namespace {

constexpr float kHeroMass = 3.0f;
// The same layer as the default climbLayers mask, 1u << 9; the two have to change together.
constexpr int kClimbLayer = 9;
constexpr float kRealiveTime = 3.0f;
// Extra sounds of the sound manager: 0 mutes the footstep loop, 3 sets its pitch.
constexpr int kFootstepsMute = 0;
constexpr int kFootstepsPitch = 3;
// The stick's full deflection on both axes plays the loop at about 1.1x.
constexpr float kFootstepPitchScale = 1.8f;

}  // namespace

HeroCtrl::HeroCtrl() = default;
HeroCtrl::~HeroCtrl() = default;

HUD* HeroCtrl::getHUD() const { return mHUD.Get(); }
SoundManager* HeroCtrl::soundManager() const { return mSoundManager.Get(); }

// ---- start-up ----------------------------------------------------------------

void HeroCtrl::Start() {
  GameObject* self = gameObject();
  anim = self->GetComponent<Animator>();
  capsule = self->GetComponent<CapsuleCollider>();
  body = self->GetComponent<Rigidbody>();
  // The level set-up has already put the hero on the level's start point.
  startingPosition = transform()->localPosition();

  if (GameObject* o = GameObject::FindWithTag("SoundManager")) mSoundManager = o->GetComponent<SoundManager>();
  // The health held at this moment becomes the full amount: a scene value of 80 makes totalHealth
  // 80.
  totalHealth = currentHealth;
  if (anim) anim->speed = animSpeed;

  if (!rootBone)
    Log::Info("Root Bone not assigned! -  Please assign your character's root bone to the Root Bone field");

  if (anim && anim->layerCount() > 1) anim->SetLayerWeight(1, 1.0f);

  if (body) {
    body->mass = kHeroMass;
    // Physics contacts must not topple him; his turns are set on the transform by TurnByMouseX and
    // OnAnimatorMove.
    body->freezeRotation = true;
  }
  Physics::IgnoreLayerCollision(kBoneLayer, kClimbLayer);

  cacheDist = climbCheckDistance;
  cam = GameObject::FindWithTag("MainCamera");

  // Has to follow the lookup of body above: GatherBones spares that one rigid body, and with body
  // still empty it would make the hero's own kinematic too.
  GatherBones();
  liftVector = Vec3(0.0f, 2.0f, 0.0f);
  FindHUD();

  if (GameObject* sword = weapons.sword_Hand.Get())
    if (auto* box = sword->GetComponent<BoxCollider>()) box->SetEnabled(false);
  SetWeaponStatus();
}

void HeroCtrl::GatherBones() {
  // Only the capsule stays solid: every other body waits kinematic and every
  // other collider is a trigger until the ragdoll wakes them.
  bones.clear();
  // Both lists are rebuilt from nothing, so a second call leaves no duplicates.
  hitZones.clear();
  // A depth-first walk with its own stack. A parent is listed before its children, so bones[0] is
  // the hero himself; the last child pushed is visited first, so children A and B come out as B,
  // all below B, then A.
  std::vector<Transform*> open{transform()};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    bones.emplace_back(t);
    for (Transform* c : t->children()) open.push_back(c);
    GameObject* go = t->gameObject();
    if (auto* rb = go->GetComponent<Rigidbody>(); rb && rb != body.Get()) rb->SetKinematic(true);
    // Colliders on the hero's own object, the capsule among them, keep their setting; turning them
    // into triggers would let him fall through the floor.
    if (go != gameObject())
      for (Collider* c : go->GetComponents<Collider>()) c->isTrigger = true;
    GatherHitZone(go);
  }
}

void HeroCtrl::FindHUD() {
  // A HUD set by the scene wins; the tag is searched only when there is none. Without a HUD the
  // minimap gets no target and leftStick is left as it was.
  if (!mHUD)
    if (GameObject* o = GameObject::FindWithTag("HUD")) mHUD = o->GetComponent<HUD>();
  HUD* hud = mHUD.Get();
  if (!hud) return;
  if (Minimap* map = hud->mMap.Get()) map->SetTarget(transform());
  leftStick = hud->leftStick;
}

// ---- the physics step ----------------------------------------------------------

void HeroCtrl::FixedUpdate() {
  if (GameConstants::currentGameState != GameState::GamePlay) {
    MuteFootsteps();
    // Set again on each step outside game play, so the first step back in play finds it before it
    // samples the controls.
    pressesStale = true;
    return;
  }
  SampleInput();
  // Without an animator the controls are still sampled, but the ground flag and the base state no
  // longer advance.
  if (!anim) return;

  const float dt = Time::fixedDeltaTime;
  FaceFoeOnStrike();
  ProbeGround();
  FeedAnimator(dt);
  // Needs the h and v of this step. The absolute values make running back or left sound like
  // running forward: v = -1 with h = 0 gives 1 / 1.8, about 0.56.
  if (SoundManager* sm = mSoundManager.Get())
    sm->PlayExtraSound(kFootstepsPitch, (std::fabs(v) + std::fabs(h)) / kFootstepPitchScale);
  anim->SetBool("Grounded", grounded);
  RunBaseStep();
  TrackSwing();
}

void HeroCtrl::ProbeGround() {
  Transform* t = transform();
  // Without a root bone a ragdoll falls back on the standing probe below. The mask clears bit 8,
  // the bone layer: 0xFFFFFFFF becomes 0xFFFFFEFF.
  if (baseState == BaseState::PhysX && rootBone) {
    // A ragdoll has ground when there is floor just under its hips; the hero's
    // own bones lie all around there and are no ground.
    grounded = Physics::Raycast(rootBone->position(), -t->up(), groundHit, kRagdollGroundReach,
                                groundLayers & ~(1u << kBoneLayer));
    return;
  }
  // The ray starts at the height of the capsule's centre, so groundedDistance counts from there
  // and not from the feet. With a centre at 1.0 and the default distance of 2.0 it reaches 1.0
  // below the origin; without a capsule it reaches the full 2.0.
  const float raise = capsule ? capsule->center.y : 0.0f;
  grounded = Physics::Raycast(t->position() + t->up() * raise, -t->up(), groundHit, groundedDistance, groundLayers);
}

void HeroCtrl::FeedAnimator(float dt) {
  // The stick parameters settle within a step; the turn input eases in.
  anim->SetFloat("AxisY", v, setFloatDampTime, 100.0f * dt);
  anim->SetFloat("MouseX", mX, 4.0f * setFloatDampTime, dt);
  anim->SetFloat("AxisX", h, setFloatDampTime, 100.0f * dt);
}

void HeroCtrl::RunBaseStep() {
  switch (baseState) {
    case BaseState::Base:
      _Base();
      break;
    case BaseState::Climb:
      _Climb();
      break;
    case BaseState::Swim:
      _Swim();
      break;
    case BaseState::Combat:
      _Combat();
      break;
    case BaseState::PhysX:
      _PhysX();
      break;
    // Fly has no step, and OnAnimatorMove gives it no motion either; only the sampling, probing
    // and animator feed around this switch go on.
    case BaseState::Fly:
      break;
  }
}

// Half of rotSpeed is the rate at mX = 1: the default 90 turns him by 45 a second, or 0.9 in a
// step of 0.02 s. The world axis keeps the turn level even when he is tilted.
void HeroCtrl::TurnByMouseX(float dt) {
  if (mX == 0.0f) return;
  transform()->Rotate(math::kUp, mX * rotSpeed * 0.5f * dt, Space::World);
}

// ---- root motion and the after-update step ----------------------------------------

void HeroCtrl::OnAnimatorMove() {
  Animator* a = anim.Get();
  if (!a) return;
  // The hero's body carries root motion; the animator never moves the transform itself.
  a->SetRootMotionHandled();
  // The motion is already marked as handled, so in the other states it is dropped instead of being
  // applied by the animator.
  if (baseState != BaseState::Base && baseState != BaseState::Combat) return;
  // The last stick values stay in the animator while a panel is up; the hero must not run on under it.
  if (GameConstants::currentGameState != GameState::GamePlay) return;
  // moveSpeed scales the distance alone: at 1.15 a clip that travels 0.10 carries him 0.115. The
  // turn below is taken unscaled, in his own frame.
  if (Rigidbody* rb = body.Get()) rb->MovePosition(rb->position() + a->deltaPosition() * moveSpeed);
  transform()->SetRotation(transform()->rotation() * a->deltaRotation());
}

void HeroCtrl::MuteFootsteps() {
  if (SoundManager* sm = mSoundManager.Get()) sm->PlayExtraSound(kFootstepsMute, 0.0f);
}

// The loop plays in the sound manager, a separate object, and could outlast him.
void HeroCtrl::OnDestroy() { MuteFootsteps(); }

void HeroCtrl::OnDisable() {
  // Switched off in the frame a level ends: no physics step of his mutes the loop.
  MuteFootsteps();
  // Switched off (a level's end): let go of the stick, or the animator would
  // carry on with the last run and move the hero by its own root motion.
  if (Animator* a = anim.Get()) {
    // Written without damping, because no later physics step is there to ease the values down.
    a->SetFloat("AxisX", 0.0f);
    a->SetFloat("AxisY", 0.0f);
    a->SetFloat("MouseX", 0.0f);
  }
}

void HeroCtrl::LateUpdate() {
  // While he swims the tilt takes the whole step, and a camera request is not acted on.
  if (canSwim && baseState == BaseState::Swim) {
    DiveRotation(diveRotSpeed);
    return;
  }
  if (!in.changeCamState) return;
  // Cleared before the camera lookup. A frame can pass without a physics step to sample the flags
  // anew, and a flag left standing would switch the view back; with no camera the request is
  // simply used up.
  in.changeCamState = false;
  HeroCamera* camera = GetComponent<HeroCamera>();
  if (!camera) return;
  switch (camera->camState) {
    case CameraState::FirstPerson:
      camera->ChangeGameControls(static_cast<int>(CameraState::ThirdPerson));
      break;
    case CameraState::ThirdPerson:
      camera->ChangeGameControls(static_cast<int>(CameraState::FirstPerson));
      break;
    case CameraState::Orbit:
      break;
  }
}

// ---- revival -------------------------------------------------------------------------

void HeroCtrl::ResetPlayerAllStates() {
  // currentHealth and currentGameState are not touched. After a fatal blow they stand at 0 and
  // LevelFailed, and FixedUpdate stays idle until the state is GamePlay again.
  Time::timeScale = 1.0f;
  isDied = false;
  if (anim) {
    anim->SetBool("isRealive", true);
    // Or the death would play again once "isRealive" drops.
    anim->SetBool("isDied01", false);
    anim->SetBool("isDied02", false);
  }
  // He returns to the local position saved by Start, not to the spot where he fell.
  transform()->SetLocalPosition(startingPosition);
  // Undoes the kinematic switch made by Died; a kinematic body would ignore gravity.
  if (body) body->SetKinematic(false);
  StartCoroutine(RealiveDone());
}

Routine HeroCtrl::RealiveDone() {
  // The flag stays up for the whole wait, and the animator is looked up again afterwards because
  // it may have changed meanwhile.
  co_await WaitForSeconds{kRealiveTime};
  if (anim) anim->SetBool("isRealive", false);
}

// ---- registry ---------------------------------------------------------------------------

namespace {

// Turns one member of a nested record into a property by instantiating the getter and setter pair
// for it: with weapons and sword_Hand it reads and writes hero.weapons.sword_Hand.
template <auto Record, auto Member>
void RecordField(TypeBuilder<HeroCtrl>& t, std::string name) {
  t.Property(std::move(name), &HeroCtrl::RecordField<Record, Member>, &HeroCtrl::SetRecordField<Record, Member>);
}

}  // namespace

// The strings are the names the registry knows the members by, so renaming a member in code should
// leave its string alone.
KAGE_REGISTER(HeroCtrl, Behaviour) {
  using H = HeroCtrl;
  t.Field("maxArrowContains", &H::maxArrowContains)
      .Field("maxSurrikenContains", &H::maxSurrikenContains)
      .Field("currentHealth", &H::currentHealth)
      .Field("isDied", &H::isDied)
      .Field("groundLayers", &H::groundLayers)
      .Field("wallRunLayers", &H::wallRunLayers)
      .Field("canRotate", &H::canRotate)
      .Field("rotSpeed", &H::rotSpeed)
      .Field("baseDrag", &H::baseDrag)
      .Field("animSpeed", &H::animSpeed)
      .Field("moveSpeed", &H::moveSpeed)
      .Field("canJump", &H::canJump)
      .Field("jumpHeight", &H::jumpHeight)
      .Field("groundedDistance", &H::groundedDistance)
      .Field("setFloatDampTime", &H::setFloatDampTime)
      .Field("canWallRun", &H::canWallRun)
      .Field("canClimb", &H::canClimb)
      .Field("climbLayers", &H::climbLayers)
      .Field("climbSpeed", &H::climbSpeed)
      .Field("climbCheckRadius", &H::climbCheckRadius)
      .Field("climbCheckDistance", &H::climbCheckDistance)
      .Field("climbOffsetToWall", &H::climbOffsetToWall)
      .Field("heightOffsetToEdge", &H::heightOffsetToEdge)
      .Field("smoothDistanceSpeed", &H::smoothDistanceSpeed)
      .Field("cornerSideOffset", &H::cornerSideOffset)
      .Field("climbState", &H::climbState)
      .Field("canSwim", &H::canSwim)
      .Field("swimSpeed", &H::swimSpeed)
      .Field("diveRotSpeed", &H::diveRotSpeed)
      .Field("waterDrag", &H::waterDrag)
      .Field("offsetToSurf", &H::offsetToSurf)
      .Field("liftVector", &H::liftVector)
      .Field("canRagdoll", &H::canRagdoll)
      .Field("startRagTime", &H::startRagTime)
      .Field("endRagForce", &H::endRagForce)
      .Field("startRagdoll", &H::startRagdoll)
      .Field("endRagdoll", &H::endRagdoll)
      .Field("rootBone", &H::rootBone)
      .Field("useIdleFeetPlacement", &H::useIdleFeetPlacement)
      .Field("baseState", &H::baseState)
      .Field("weaponState", &H::weaponState)
      .Field("Arrow", &H::Arrow)
      .Field("ArrowPosition", &H::ArrowPosition)
      .Field("surrikenHandPosition", &H::surrikenHandPosition)
      .Field("bloodParticle", &H::bloodParticle)
      .Field("shieldParticle", &H::shieldParticle)
      .Field("shieldIndicator", &H::shieldIndicator)
      .Field("ememyForTarget", &H::ememyForTarget)
      .Field("mHUD", &H::mHUD)
      .Field("h", &H::h)
      .Field("v", &H::v)
      .Field("mX", &H::mX);

  // Controllers by asset path, e.g. "anim/hero_base.controller.json".
  RecordField<&H::animCtrl, &AnimControllers::baseC>(t, "animCtrl.baseC");
  RecordField<&H::animCtrl, &AnimControllers::climb>(t, "animCtrl.climb");
  RecordField<&H::animCtrl, &AnimControllers::swim>(t, "animCtrl.swim");
  RecordField<&H::animCtrl, &AnimControllers::fly>(t, "animCtrl.fly");
  RecordField<&H::weapons, &Weapons::sword_Hand>(t, "weapons.sword_Hand");
  RecordField<&H::weapons, &Weapons::sword_Holster>(t, "weapons.sword_Holster");
  RecordField<&H::weapons, &Weapons::bow_Hand>(t, "weapons.bow_Hand");
  RecordField<&H::weapons, &Weapons::bow_Holster>(t, "weapons.bow_Holster");
  RecordField<&H::weapons, &Weapons::bow_Quiver>(t, "weapons.bow_Quiver");
  RecordField<&H::weapons, &Weapons::bow_Arrow>(t, "weapons.bow_Arrow");
  RecordField<&H::weapons, &Weapons::rifle_Hand>(t, "weapons.rifle_Hand");
  RecordField<&H::weapons, &Weapons::rifle_Holster>(t, "weapons.rifle_Holster");
  RecordField<&H::weapons, &Weapons::pistol_Hand>(t, "weapons.pistol_Hand");
  RecordField<&H::weapons, &Weapons::pistol_Holster>(t, "weapons.pistol_Holster");
  RecordField<&H::weapons, &Weapons::surrikens>(t, "weapons.surrikens");

  // totalHealth has no setter here, since Start derives it from currentHealth; that is the field
  // to set for a different maximum.
  t.ReadOnly("Grounded", &H::Grounded)
      .ReadOnly("totalHealth", &H::getTotalHealth)
      .Method("getTotalHealth", &H::getTotalHealth)
      .Method("ResetPlayerAllStates", &H::ResetPlayerAllStates)
      .Method("GotHit", &H::GotHit)
      .Method("Died", &H::Died)
      .Method("showShieldOnPlayer", &H::showShieldOnPlayer)
      .Method("NextWeapon", &H::NextWeapon)
      .Method("HitZoneOn", &H::HitZoneOn)
      .Method("HitZoneOff", &H::HitZoneOff);

  // Climbing.
  t.ReadOnly("isTop", &H::climbIsTop)
      .ReadOnly("isOverhang", &H::climbIsOverhang)
      .ReadOnly("jumpOffNext", &H::climbJumpOffNext)
      .ReadOnly("nextPoint", &H::climbGrip);
}

}  // namespace kage
