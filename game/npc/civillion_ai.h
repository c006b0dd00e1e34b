#pragma once
// A civilian. Strolls between waypoints and pauses at each, panics when the
// hero comes close and then runs off, and dies of any blow. Two roles on top:
// the prisoner waits behind his cell door and escapes once it opens; the
// priest blesses the hero with a shield and leaves.
//
// Split by concern: civillion_ai.cpp (start-up, the frame step, strolling and
// the prisoner), civillion_panic.cpp (the trigger, the panic and the priest),
// civillion_damage.cpp (contacts and death).
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "game/npc/npc_body.h"
#include "game/weapons/hit_targets.h"

namespace kage {

class Door;
class GameObject;
class HUD;

class CivillionAI : public CivilianHitTarget {
 public:
  static constexpr float kWalkSpeed = 1.0f;
  static constexpr float kRunSpeed = 2.0f;
  // The first waypoint in child order this near is where a stroll starts.
  static constexpr float kNearWayPoint = 10.0f;
  static constexpr float kRetargetPeriod = 20.0f;
  static constexpr float kPanicSeconds = 2.0f;
  // The layer of the panic sphere (CivilianPanicSphere): it meets the hero's layer only.
  static constexpr int kPanicLayer = 14;

  CivillionAI();

  bool isPriest = false;
  bool isMale = false;
  bool isPrisoner = false;
  float atTargetWaitTime = 1.0f;
  Ref<GameObject> patrolWayPoints;  // its children are the waypoints, in order
  Ref<Door> mDoor;
  Ref<GameObject> mExitPoint;
  float waitAtTargetTimer = 0.0f;
  int wayPointIndex = -1;
  bool isTrackOnExitPoint = false;
  bool isDied = false;
  Ref<HUD> mHUD;
  bool isTerrified = false;
  Ref<GameObject> shieldParticleEffect;  // template

  void showDiedCivilion() override;

  const NpcBody& npcBody() const { return body; }
  int wayPointCount() const;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  // Strolling and the prisoner (civillion_ai.cpp).
  int getNearestWayPoint() const;
  int RandomWayPointButLast() const;
  void InitAgent() { SetNextTarget(); }
  void SetNextTarget();
  void NextWayPointInOrder();
  void WalkOrRun(bool isRun);
  void Patrol();
  void ExitPatrolling();
  void EscapeToExitPoint();
  Vec3 WayPointPosition(int index) const;
  Routine ResetCivillionPosition();

  // The panic and the priest (civillion_panic.cpp).
  Routine showTerrifing(Ref<GameObject> hero);
  void Bless(GameObject* hero);
  void PlayVoiceOver(int id);

  // Death (civillion_damage.cpp).
  void PlaySound(int id);
  void SwitchOffColliders();

  NpcBody body;
};

}  // namespace kage
