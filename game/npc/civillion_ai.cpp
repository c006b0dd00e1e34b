/*
 * Moves a civilian in one of two roles, chosen by isPrisoner. A stroller goes through Patrol,
 * while a prisoner waits for his door, runs to the exit and is destroyed there. Patrol, the
 * periodic routine and the panic share wayPointIndex: they change it, then SetNextTarget sends the
 * agent to it. Start must come first, because it fetches the body used for walking and clips.
 */
#include "game/npc/civillion_ai.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/session/door.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {

CivillionAI::CivillionAI() { SetHooks(kHookUpdate); }

// ---- start-up ------------------------------------------------------------------

void CivillionAI::Start() {
  GameObject* self = gameObject();
  body.Fetch(*self);
  // The HUD's sound manager voices him; a template cannot name the level's HUD.
  if (!mHUD)
    if (GameObject* o = GameObject::FindWithTag("HUD")) mHUD = o->GetComponent<HUD>();
  if (NavMeshAgent* a = body.agent()) a->Warp(transform()->position());
  if (const GameObject* hero = GameObject::FindWithTag("Player")) MeetOnly(kPanicLayer, hero->layer);

  if (isPrisoner) {
    body.Play("idle");
    body.SetStoppingDistance(0.0f);
  } else {
    // Stays -1 when there are no waypoints; SetNextTarget and Patrol then return early and he
    // keeps his place.
    wayPointIndex = getNearestWayPoint();
    SetNextTarget();
    body.SetStoppingDistance(1.0f);
    StartCoroutine(ResetCivillionPosition());
  }
  // Replaces any value the scene gave. Drawn once, so one civilian pauses equally long at every
  // waypoint, while a crowd falls out of step.
  atTargetWaitTime = Random::Range(1.0f, 10.0f);
}

// ---- waypoints -----------------------------------------------------------------

int CivillionAI::wayPointCount() const {
  const GameObject* w = patrolWayPoints.Get();
  return w ? w->transform()->childCount() : 0;
}

// Needs patrolWayPoints set and an index below wayPointCount(); neither is checked here, so
// callers test first.
Vec3 CivillionAI::WayPointPosition(int index) const {
  return patrolWayPoints.Get()->transform()->GetChild(index)->position();
}

int CivillionAI::getNearestWayPoint() const {
  const int n = wayPointCount();
  if (n == 0) return -1;
  const Vec3 here = transform()->position();
  // The first one near enough, in child order, not the nearest.
  for (int i = 0; i < n; ++i)
    if (glm::distance(WayPointPosition(i), here) <= kNearWayPoint) return i;
  return RandomWayPointButLast();
}

// With five waypoints the remainder is taken by 4, giving 0 to 3 and leaving out the last child. A
// single waypoint gives 0, which avoids a remainder by zero.
int CivillionAI::RandomWayPointButLast() const {
  const int n = wayPointCount();
  return n > 1 ? Random::Range(0, 10000) % (n - 1) : 0;
}

void CivillionAI::SetNextTarget() {
  if (wayPointIndex < 0 || wayPointIndex >= wayPointCount()) return;
  if (NavMeshAgent* a = body.agent()) a->SetDestination(WayPointPosition(wayPointIndex));
  WalkOrRun(false);
}

void CivillionAI::NextWayPointInOrder() {
  const int n = wayPointCount();
  if (n == 0) return;
  // Wraps round: with four waypoints, 3 is followed by 0.
  wayPointIndex = (wayPointIndex + 1) % n;
  SetNextTarget();
}

// SetNextTarget ends by setting the walk, so a caller that wants a run must call this after it.
void CivillionAI::WalkOrRun(bool isRun) {
  body.Release();
  body.SetSpeed(isRun ? kRunSpeed : kWalkSpeed);
  body.Play(isRun ? "run" : "walking");
}

// ---- the frame step ------------------------------------------------------------

void CivillionAI::Update() {
  if (isDied || GameConstants::currentGameState != GameState::GamePlay) return;
  if (!isPrisoner) {
    // A panic holds him where he stands until it runs him off.
    if (!isTerrified) Patrol();
    return;
  }
  // Checked each frame. Once the door is open, the first pass starts the run and sets
  // isTrackOnExitPoint, and later passes only test for arrival.
  const Door* door = mDoor.Get();
  if (!door || !door->isGateOpen) return;
  if (isTrackOnExitPoint)
    ExitPatrolling();
  else
    EscapeToExitPoint();
}

void CivillionAI::Patrol() {
  if (wayPointIndex < 0 || wayPointIndex >= wayPointCount()) return;
  // Without an agent he counts as arrived, so he stands idle and still draws new waypoints.
  if (body.agent() && body.RemainingDistance() > body.StoppingDistance()) {
    FaceUpright(*transform(), WayPointPosition(wayPointIndex));
    return;
  }
  if (!body.IsPlaying("idle")) {
    body.Play("idle");
    body.SetSpeed(0.0f);
  }
  // Runs only while he stands at a target: with a wait of 4 seconds he leaves on the first frame
  // the sum passes 4.
  waitAtTargetTimer += Time::deltaTime;
  if (waitAtTargetTimer <= atTargetWaitTime) return;
  waitAtTargetTimer = 0.0f;
  wayPointIndex = RandomWayPointButLast();
  SetNextTarget();
}

Routine CivillionAI::ResetCivillionPosition() {
  while (!isDied) {
    co_await WaitForSeconds{kRetargetPeriod};
    // He may have died during the wait; without this second test the body would be set walking
    // again.
    if (isDied) break;
    NextWayPointInOrder();  // walking there, whatever he was doing
  }
}

// ---- the prisoner --------------------------------------------------------------

void CivillionAI::EscapeToExitPoint() {
  const GameObject* exit = mExitPoint.Get();
  if (!exit) return;  // nowhere to go: he stays in his cell
  isTrackOnExitPoint = true;
  // He runs out through the open door: set down at the exit at once he would
  // vanish on the spot, and nobody would see the escape.
  if (NavMeshAgent* a = body.agent()) a->SetDestination(exit->transform()->position());
  WalkOrRun(true);
}

void CivillionAI::ExitPatrolling() {
  if (body.RemainingDistance() <= body.StoppingDistance()) Destroy(gameObject());
}

// ---- registry ------------------------------------------------------------------

KAGE_REGISTER(CivillionAI, CivilianHitTarget) {
  using C = CivillionAI;
  t.Field("isPriest", &C::isPriest)
      .Field("isMale", &C::isMale)
      .Field("isPrisoner", &C::isPrisoner)
      .Field("atTargetWaitTime", &C::atTargetWaitTime)
      .Field("patrolWayPoints", &C::patrolWayPoints)
      .Field("mDoor", &C::mDoor)
      .Field("mExitPoint", &C::mExitPoint)
      .Field("waitAtTargetTimer", &C::waitAtTargetTimer)
      .Field("wayPointIndex", &C::wayPointIndex)
      .Field("isTrackOnExitPoint", &C::isTrackOnExitPoint)
      .Field("isDied", &C::isDied)
      .Field("mHUD", &C::mHUD)
      .Field("isTerrified", &C::isTerrified)
      .Field("shieldParticleEffect", &C::shieldParticleEffect);
}

}  // namespace kage
