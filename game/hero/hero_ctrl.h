#pragma once
// The player's ninja. Once per physics step it samples the controls, probes
// the ground, feeds the animation state machine and runs the step of its
// base state; root motion from the animation moves the rigid body.
//
// The class is split by concern: hero_ctrl.cpp (start-up, the physics step,
// root motion, the after-update step), hero_input.cpp (the input table),
// hero_base.cpp (the Base step), hero_walls.cpp (wall probes, wall runs, the
// landing timer, the jump's agent pause), hero_weapons.cpp (weapon models, the
// cycle, draws and holsters), hero_combat.cpp (the Combat step, arrows and
// shurikens), hero_contacts.cpp (his hit zones and the blows they deal),
// hero_triggers.cpp (named trigger volumes), hero_ik.cpp (foot placement and
// the look-at), hero_climb.cpp (climbing), hero_swim.cpp (swimming),
// hero_damage.cpp and hero_ragdoll.cpp (blows taken, death, the ragdoll).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace kage {

class Animator;
class AnimatorController;
class CapsuleCollider;
class GameObject;
class HUD;
class PlayerWeapon;
class Rigidbody;
class SoundManager;
class TouchStick;
class Transform;

// The hero's movement mode.
enum class BaseState : std::int32_t { Base = 0, Climb = 1, Swim = 2, Fly = 3, Combat = 4, PhysX = 5 };
// The selected weapon; the selection cycles in this order.
enum class WeaponState : std::int32_t { None = 0, Sword = 1, Bow = 2, Rifle = 3, Pistol = 4 };
inline constexpr int kWeaponStateCount = 5;
// Climbing sub-mode; None: not attached to anything climbable.
enum class ClimbState : std::int32_t { Climb = 0, Top = 1, Corner = 2, Wall = 3, Area = 4, Edge = 5, None = 6 };

// Controllers the hero swaps between; a swap needs the target assigned.
struct AnimControllers {
  std::shared_ptr<AnimatorController> baseC;
  std::shared_ptr<AnimatorController> climb;
  std::shared_ptr<AnimatorController> swim;
  std::shared_ptr<AnimatorController> fly;  // no state uses it
};

// The hero's weapon models; any may be missing.
struct Weapons {
  Ref<GameObject> sword_Hand, sword_Holster;
  Ref<GameObject> bow_Hand, bow_Holster, bow_Quiver, bow_Arrow;
  Ref<GameObject> rifle_Hand, rifle_Holster;
  Ref<GameObject> pistol_Hand, pistol_Holster;
  Ref<GameObject> surrikens;  // template of the thrown shuriken
};

// The input flags of one physics step.
struct HeroInput {
  bool doJumpDown = false, doAtk1Down = false, doAtk1 = false, doAtk2Down = false, doAtk2 = false;
  bool doCombat = false, doClimb = false, doWalk = false, doThrow = false, changeCamState = false;
};

class HeroCtrl : public Behaviour {
 public:
  HeroCtrl();
  ~HeroCtrl() override;

  // Health and ammunition.
  int maxArrowContains = 5;
  int maxSurrikenContains = 5;
  int currentHealth = 100;
  bool isDied = false;

  // Locomotion tuning.
  std::uint32_t groundLayers = Physics::kAllLayers;
  std::uint32_t wallRunLayers = Physics::kAllLayers;
  bool canRotate = true;
  float rotSpeed = 90.0f;
  float baseDrag = 0.0f;
  float animSpeed = 1.0f;
  float moveSpeed = 1.15f;
  bool canJump = true;
  float jumpHeight = 4.0f;
  float groundedDistance = 2.0f;
  float setFloatDampTime = 0.15f;
  bool canWallRun = true;

  // Climbing.
  bool canClimb = true;
  std::uint32_t climbLayers = 1u << 9;
  float climbSpeed = 0.7f;
  float climbCheckRadius = 0.4f;
  float climbCheckDistance = 3.0f;
  float climbOffsetToWall = 0.2f;
  float heightOffsetToEdge = 2.12f;
  float smoothDistanceSpeed = 2.0f;
  float cornerSideOffset = 0.4f;
  ClimbState climbState = ClimbState::None;

  // Swimming.
  bool canSwim = true;
  float swimSpeed = 2.5f;
  float diveRotSpeed = 1.0f;
  float waterDrag = 1.4f;
  float offsetToSurf = 1.6f;
  Vec3 liftVector{0.0f};

  // Ragdoll and foot placement.
  bool canRagdoll = true;
  float startRagTime = 0.4f;
  float endRagForce = 0.1f;
  bool startRagdoll = false;
  bool endRagdoll = false;
  Ref<Transform> rootBone;
  bool useIdleFeetPlacement = true;

  // State and references.
  BaseState baseState = BaseState::Base;
  WeaponState weaponState = WeaponState::None;
  Weapons weapons;
  AnimControllers animCtrl;
  Ref<GameObject> Arrow;
  Ref<GameObject> ArrowPosition;
  Ref<GameObject> surrikenHandPosition;
  Ref<GameObject> bloodParticle, shieldParticle, shieldIndicator;
  Ref<Transform> ememyForTarget;  // the guard locked on to the hero
  Ref<HUD> mHUD;
  float h = 0.0f, v = 0.0f;
  float mX = 0.0f;  // set only by the scene

  bool Grounded() const { return grounded; }
  int getTotalHealth() const { return totalHealth; }
  HUD* getHUD() const;
  // Revives the hero in place; health is left as it is.
  void ResetPlayerAllStates();
  // Damage (hero_damage.cpp): a blow from a hit zone, already halved; the
  // death it may bring; the priest's shield.
  void GotHit(int hittingAmount);
  void Died();
  void showShieldOnPlayer();

  // Weapons (hero_weapons.cpp, hero_combat.cpp).
  void NextWeapon();
  Routine DrawHolster(float sec, Ref<GameObject> on, Ref<GameObject> off);
  // Puts the drawn weapon away, keeping weaponState (climbing, swimming, ragdoll).
  Routine JustHolster();
  Routine showNextWeapon(float delay);
  Routine HideArrow();
  Routine showSurrikenThrow();

  // Ground moves (hero_walls.cpp).
  void WallGround();
  void WallRun();
  Routine NavControllerInJump();
  Routine WallRunCoolDown(float sec);

  // Clip events switch the hero's hit zones by PlayerWeapon kind (0..3 limbs, 6 sword).
  void HitZoneOn(int kind);
  void HitZoneOff(int kind);
  // One of his hit zones touches another collider (relayed by HeroHitZone).
  void OnHitZoneTouch(PlayerWeapon& zone, Collider& other);

  // The flags the last physics step sampled (tests, automation).
  const HeroInput& input() const { return in; }
  BaseState GetBaseState() const { return baseState; }
  SoundManager* soundManager() const;
  Vec3 startPosition() const { return startingPosition; }
  const std::vector<Ref<Transform>>& boneList() const { return bones; }
  const AnimatorStateInfo& stateInfo() const { return st; }
  // Inside the window after a hit (tests, automation).
  bool gotHitWindow() const { return isGotHit; }
  // Height of the water surface he is in (0 out of water).
  float waterSurface() const { return distY; }

  // Swimming (hero_swim.cpp).
  // Buoyancy: toward liftVec below the floating depth, toward its reverse above it.
  void Floating(float distToSurf, const Vec3& liftVec);
  // The body's tilt toward the view; the after-update step runs it while he swims.
  void DiveRotation(float speed);
  // Depth of his origin below the surface he is in (positive under water).
  float DistToSurf() const;
  // Pushing against a ledge at the water line, he hauls himself up on to it.
  bool HaulOut(const Vec3& stroke);
  float diveTilt() const { return curAngle; }
  // The shield indicator while it is shown.
  GameObject* shieldObject() const;

  // Registry access to one member of a scene-set record (animCtrl, weapons):
  // the registry has no nested records, so each member is a flat field.
  template <auto Record, auto Member>
  const auto& RecordField() const {
    return (this->*Record).*Member;
  }
  template <auto Record, auto Member>
  void SetRecordField(const std::decay_t<decltype(std::declval<HeroCtrl&>().*Record.*Member)>& value) {
    (this->*Record).*Member = value;
  }

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnAnimatorMove() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& c) override;
  void OnTriggerExit(Collider& c) override;
  void OnCollisionEnter(const Collision& collision) override;

  // Foot placement and look IK (hero_ik.cpp): the animator's IK pass calls
  // OnAnimatorIK for layer 1 (the idle-feet layer, whose weight the feet fade)
  // and layer 2 (the look-at).
  void OnAnimatorIK(int layer) override;
  void FeetPlacementIK();
  void AimLookIK();

 private:
  // Start-up pieces.
  void GatherBones();
  void FindHUD();
  // Input table (hero_input.cpp).
  void SampleInput();
  void ProbeGround();
  void FeedAnimator(float dt);
  void RunBaseStep();
  void MuteFootsteps();
  // Turns about the vertical axis by mX (the Base and Combat steps use it).
  void TurnByMouseX(float dt);

  // Base-state steps; each lives with its own concern.
  void _Base();
  void _Combat();
  void _Climb();
  void _Swim();
  void _PhysX();

  void SetWeaponStatus();
  Routine RealiveDone();

  // Water (hero_triggers.cpp).
  void EnterWater(const Collider& c);
  void LeaveWater();

  // Hits and the shield (hero_damage.cpp).
  Routine DeActiveActions();
  Routine showShieldEffectOnPlayer();
  GameObject* SpawnEffect(const Ref<GameObject>& original, float raise);

  // The ragdoll (hero_ragdoll.cpp).
  void EndRagdoll(int s);
  void MainRotationRagDoll(float f);
  void FollowRootBone(float dt);
  void LandUnderBody();
  float RagdollLieAngle() const;
  void SetRagdollBodies(bool active, const Vec3& launch);

  // Pieces of the Base and Combat steps.
  bool DrawNextWeapon();  // false: the cycle ended unarmed
  bool DrawSelectedWeapon();  // false: unarmed, nothing to draw
  void RedrawOnStrike();
  void ThrowSurriken();
  bool ClimbSearch();
  void StartRagdoll();
  void StartJump(bool launch);
  void KeepVerticalVelocity();
  void WalkToggle(bool walking);
  void UnarmedAttacks();
  void CombatAttacks();
  void FaceFoeOnStrike();
  void LandingTimerGrounded(float dt);
  void LandingTimerAirborne(float dt);
  void ClearWallRunOnGround();
  void ApplyWeaponVisibility(WeaponState selected);
  // The Combat step's holster: put the weapon away and go on with the cycle shortly after.
  void PutAwayForNextWeapon();
  void SpawnAt(const Ref<GameObject>& original, const Ref<GameObject>& at);
  void SetSwordCollider(bool on);
  GameObject* Scabbard() const;
  void PlaySound(int id);
  void SetBool(const char* name, bool value);
  void SetTrigger(const char* name);
  // Clears a combo's bool once it has run its course: in its last blow, or in
  // an earlier one past `release` of its length with the button let go.
  void EndCombo(std::initializer_list<const char*> chained, const char* last, float release, bool held,
                const char* param);

  // Hit zones (hero_contacts.cpp).
  struct HitZoneSlot {
    Ref<PlayerWeapon> zone;
    Ref<Collider> collider;
    int kind = 0;
  };
  void GatherHitZone(GameObject* go);
  void SetHitZones(int kind, bool on);
  bool Attacking() const;
  void TrackSwing();

  Ref<Animator> anim;
  Ref<CapsuleCollider> capsule;
  Ref<Rigidbody> body;
  Ref<SoundManager> mSoundManager;
  Ref<TouchStick> leftStick;
  Ref<GameObject> cam;
  std::vector<Ref<Transform>> bones;  // the hero and everything below it

  int totalHealth = 100;
  bool grounded = false;
  RaycastHit groundHit;
  HeroInput in;
  bool pressesStale = false;     // a panel was up: presses made under it must not act
  int64_t camRequestFrame = -1;  // the frame whose physics steps the camera request gathers
  Vec3 startingPosition{0.0f};

  // Weapon, hit and landing state used by the later steps.
  bool canNextWeapon = true, canDrawHolster = true;
  bool isSurrikenThrow = false, isArrowReleased = false;
  bool isGotHit = false;
  float groundTime = 0.0f;
  AnimatorStateInfo st;              // layer 0 as sampled by the last Base or Combat step
  bool jumpOffNext = false;          // set by the climbing code: a jump off a wall with the stick deflected
  bool weaponChangePending = false;  // between a put-away and the next draw
  WaitForSeconds jumpDelay{kJumpDelay};
  WaitForSeconds delayGotHit{kGotHitDelay};
  Ref<GameObject> shield;  // the live shield indicator

  // The hero's own hit zones and the targets struck in the current swing.
  std::vector<HitZoneSlot> hitZones;
  bool limbZonesOn = false;
  static constexpr int kMaxStruck = 8;
  Ref<GameObject> struck[kMaxStruck];
  int struckCount = 0;
  int swingHash = 0;
  int swingPass = 0;
  float cacheDist = 3.0f;
  float distY = 0.0f, curAngle = 0.0f;  // distY: height of the water surface
  static constexpr float kJumpDelay = 1.2f;
  static constexpr int kJumpSound = 10;
  static constexpr float kGotHitDelay = 2.0f;
  static constexpr int kBoneLayer = 8;  // the skeleton, its ragdoll and what rides on it
  // A ragdoll's hips lie at most this high above the floor they rest on.
  static constexpr float kRagdollGroundReach = 0.5f;

  // ---- Climbing (hero_climb.cpp) ----
 public:
  // The held object, where he grips it, and the sub-state handlers of the Climb step.
  Transform* climbTarget() const { return curT.Get(); }
  Vec3 climbGrip() const { return nextPoint; }
  bool climbIsTop() const { return isTop; }
  bool climbIsOverhang() const { return isOverhang; }
  bool climbJumpOffNext() const { return jumpOffNext; }
  void CheckClimb();
  void ClimbTo();
  void PullUp();
  void WallClimb();
  void EdgeClimb();
  void CornerLerp(float speed);
  void ExitClimb();
  void MatchP(float dist, float desiredDist, const Vec3& positive, const Vec3& negative);

 private:
  Ref<Transform> curT;       // the climbable held
  Vec3 nextPoint{0.0f};      // grip point on curT
  bool reset = false;        // ExitClimb ran since the last climbing handler
  bool isTop = false;        // curT can be climbed over
  bool pullUpAsked = false;  // the climb key was pressed on a top edge mid-sway
  bool isOverhang = false;   // curT has no wall under it
  float cornerReach = 0.4f;  // sideways offset of the grip after a corner
  bool climbUp = false, climbLong = false, isClimb = false;
  void ShimmyAlongEdge();
  bool HeelsOverTop();
  void FaceClimb(const Quat& q);
};

}  // namespace kage
