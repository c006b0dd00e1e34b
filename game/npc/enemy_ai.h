#pragma once
// A guard. It stands, talks or sits in place, or walks its waypoints; spots
// the hero inside its range, runs after him on its navigation agent and, next
// to him, attacks at a steady cadence through its own hit zones. It may parry,
// shows a health bar once hurt and dies with one of five clips. Some guards
// fail the level the moment they track the hero.
//
// Split by concern: enemy_ai.cpp (start-up, the frame step, chase and patrol),
// enemy_ai_attack.cpp (the attack cadence and the blows it lands),
// enemy_ai_damage.cpp (blows taken, death, the level-failure routine).
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "game/npc/npc_body.h"
#include "game/weapons/hit_targets.h"

namespace kage {

class BoxCollider;
class Collider;
class GameObject;
class HeroCtrl;
class MinimapMarker;
class PlayerWeapon;
class SoundManager;

class EnemyAI : public EnemyHitTarget {
 public:
  // The layer of a guard's hit zones: they meet the hero's layer only.
  static constexpr int kHitZoneLayer = 12;

  EnemyAI();

  // Scene fields, with isArrowAndSurrikenAccepted from the base.
  bool isAlwaysTracking = false;
  bool isAlwaysFollowAfterTracking = false;
  bool hasWeapon = false;
  bool isLevelFailWhenCaught = false;
  bool isDelayedRequired = false;
  bool isTalking = false;
  bool isSitting = false;
  float patrolSpeed = 3.0f;
  float atTargetWaitTime = 3.0f;
  float rangeDistance = 3.0f;
  float hitDelayTime = 2.0f;
  int currentHealth = 100;
  std::vector<Ref<GameObject>> patrolWayPoints;
  Ref<GameObject> player;
  Ref<GameObject> bloodParticle;  // template
  Ref<GameObject> healthBar;      // template; once shown, the bar inside the guard's instance
  std::vector<Ref<GameObject>> weapons;
  std::vector<Ref<BoxCollider>> weaponColliders;

  // Run-time flags.
  bool isPatrolling = false;
  bool isStartTracking = false;
  bool isDied = false;
  bool isGotHit = false;  // nothing sets it; while set the guard never attacks
  bool isReached = false;

  void GotHit(int healthReduce, bool isDefend, bool isArrow) override;
  // One of the guard's hit zones touches another collider (relayed by GuardHitZone).
  void OnHitZoneTouch(PlayerWeapon& zone, Collider& other);

  int getTotalHealth() const { return totalHealth; }
  float getCalculatingDistance() const { return calculatingDistance; }
  float attackDelay() const { return attackingDelayTime.seconds; }
  int getWayPointIndex() const { return wayPointIndex; }
  bool getHealthBarAttached() const { return isHealthBarAttached; }
  HeroCtrl* playerController() const;
  const NpcBody& npcBody() const { return body; }

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnDisable() override;

 private:
  // Movement (enemy_ai.cpp).
  void InitAgent();
  void SetNextTarget();
  void WalkOrRun(bool isRun);
  void Patrol();
  void Track();
  void GiveUp();
  void Spot();
  bool FindPlayerController();
  Vec3 HeroPosition() const;
  Vec3 WayPointPosition() const;
  // A guard without waypoints that gave up a chase: back to its post.
  void ReturnToPost();
  void PlayStationaryClip();

  // Attacks (enemy_ai_attack.cpp).
  void WeaponActivated(bool isActivated);
  Routine HittingToPlayerWithWeapon();
  Routine HittingToPlayerWithoutWeapon();
  Routine HittingToPlayer(bool armed);
  void StartAttack(bool armed);

  // Damage (enemy_ai_damage.cpp).
  void AttachHealthBar();
  void Die();
  void showDeathAnimation(bool pIsLegHit);
  Routine DisableNavigation();
  Routine showLevelFailed();
  void PlaySound(int id);
  void PlayVoiceOver(int id);

  NpcBody body;
  float calculatingDistance = 1.5f;
  float waitAtTargetTimer = 0.0f;
  int wayPointIndex = 0;
  WaitForSeconds attackingDelayTime{1.0f};
  Ref<HeroCtrl> mPlayerController;
  int totalHealth = 100;
  Ref<SoundManager> mSoundManager;
  bool isHealthBarAttached = false;
  Ref<MinimapMarker> minimapMarker;

  // Where a guard without waypoints stood, and the clip it stood there with.
  Vec3 postPosition{0.0f};
  Quat postRotation{1, 0, 0, 0};
  std::string stationaryClip = "idle";
  // The hero has taken this attack's blow: one per swing, whichever zone lands it.
  bool attackLanded = false;
  // This guard's level-failure run is under way; the others would only repeat it.
  bool levelFailPending = false;
};

}  // namespace kage
