#include "game/npc/enemy_ai.h"

#include <algorithm>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/minimap_marker.h"
#include "game/audio/sound_manager.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/weapons/projectile_hit.h"

namespace kage {
namespace {

constexpr float kRunSpeed = 3.0f;
constexpr float kWalkSpeed = 1.5f;
constexpr float kArmedStandOff = 2.5f;
constexpr float kUnarmedStandOff = 1.5f;
// Beyond this many times its range a guard that may give up does so.
constexpr float kGiveUpFactor = 1.5f;
constexpr int kSpottedVoiceOver = 1;

// A guard's blows land only on the hero: his hit zones, on their own layer,
// meet the hero's layer and nothing else, so a guard standing in his own
// zones, or beside another, costs the physics step nothing.
void IsolateHitZones(const GameObject& hero) { MeetOnly(EnemyAI::kHitZoneLayer, hero.layer); }

// An unarmed guard stops nearer the hero than the kicks' long step was made
// for, so it plays the short-step kicks under the kicks' own names.
void UseCloseKicks(Animation& anim) {
  for (const std::string name : {"kicking01", "kicking02"}) {
    const auto close = std::find_if(anim.clips.begin(), anim.clips.end(),
                                    [&](const auto& c) { return c && c->name == name + "_close"; });
    if (close != anim.clips.end()) anim.AddClip(*close, name);
  }
}

}  // namespace

EnemyAI::EnemyAI() { SetHooks(kHookUpdate); }

// ---- start-up ------------------------------------------------------------------

void EnemyAI::Start() {
  GameObject* self = gameObject();
  body.Fetch(*self);
  if (GameObject* o = GameObject::FindWithTag("SoundManager")) mSoundManager = o->GetComponent<SoundManager>();
  minimapMarker = self->GetComponentInChildren<MinimapMarker>(true);
  totalHealth = currentHealth;
  postPosition = transform()->position();
  postRotation = transform()->rotation();

  if (patrolWayPoints.size() >= 2) {
    body.EnableAgent();
    isPatrolling = true;
    InitAgent();
  } else {
    body.SetKinematic(true);
    if (isTalking)
      stationaryClip = "talking";
    else if (isSitting)
      stationaryClip = Random::Range(0, 10000) % 2 == 0 ? "sitting01" : "sitting02";
    else
      stationaryClip = "idle";
    PlayStationaryClip();
  }

  // The cadence is drawn once: half of a value between hitDelayTime and 1.5 times it.
  attackingDelayTime.seconds = 0.5f * Random::Range(hitDelayTime, 1.5f * hitDelayTime);

  calculatingDistance = hasWeapon ? kArmedStandOff : kUnarmedStandOff;
  body.SetStoppingDistance(calculatingDistance);
  StartCoroutine(hasWeapon ? HittingToPlayerWithWeapon() : HittingToPlayerWithoutWeapon());
  if (Animation* anim = body.animation(); anim && !hasWeapon) UseCloseKicks(*anim);
  for (const Ref<GameObject>& w : weapons)
    if (GameObject* o = w.Get()) o->SetActive(hasWeapon);

  if (!player) player = GameObject::Find("Ninja");
  if (GameObject* p = player.Get()) {
    mPlayerController = p->GetComponent<HeroCtrl>();
    IsolateHitZones(*p);
  }

  if (isAlwaysTracking) {
    patrolSpeed = kRunSpeed;
    body.Play("run");
    body.EnableAgent();
    if (NavMeshAgent* a = body.agent(); a && player) a->SetDestination(HeroPosition());
  }
  WeaponActivated(false);
}

void EnemyAI::OnDisable() {
  // Routines die with the object; a run cut short must not block the next one.
  levelFailPending = false;
}

// ---- the frame step ------------------------------------------------------------

void EnemyAI::Update() {
  if (GameConstants::currentGameState != GameState::GamePlay) return;
  if (!mPlayerController) {
    FindPlayerController();
    return;
  }
  if (isDied) return;

  if (!isAlwaysTracking && !isStartTracking) Spot();

  const bool tracking = isStartTracking || isAlwaysTracking;
  if (isLevelFailWhenCaught && tracking && !levelFailPending) {
    levelFailPending = true;
    StartCoroutine(showLevelFailed());
  }

  const bool heroAlive = !mPlayerController->isDied;
  if (tracking && heroAlive) {
    Track();
    return;
  }
  if (isPatrolling && heroAlive) Patrol();
}

HeroCtrl* EnemyAI::playerController() const { return mPlayerController.Get(); }

bool EnemyAI::FindPlayerController() {
  GameObject* hero = GameObject::Find("Ninja");
  if (!hero) return false;
  mPlayerController = hero->GetComponent<HeroCtrl>();
  if (!player) player = hero;
  IsolateHitZones(*player.Get());
  return static_cast<bool>(mPlayerController);
}

Vec3 EnemyAI::HeroPosition() const {
  if (GameObject* p = player.Get()) return p->transform()->position();
  const HeroCtrl* hero = mPlayerController.Get();
  return hero ? hero->transform()->position() : transform()->position();
}

void EnemyAI::Spot() {
  if (glm::distance(HeroPosition(), transform()->position()) >= rangeDistance) return;
  HeroCtrl* hero = mPlayerController.Get();
  if (!hero->ememyForTarget) hero->ememyForTarget = transform();
  isReached = false;
  isPatrolling = false;
  isStartTracking = true;
  if (isAlwaysFollowAfterTracking) isAlwaysTracking = true;
  body.SetStoppingDistance(calculatingDistance);
  PlayVoiceOver(kSpottedVoiceOver);
  WalkOrRun(true);
}

// ---- the chase -------------------------------------------------------------------

void EnemyAI::Track() {
  const Vec3 hero = HeroPosition();
  // Upright, whatever the height between them: a guard on a roof does not lean over its edge.
  transform()->LookAt(Vec3(hero.x, transform()->position().y, hero.z));
  const float distance = glm::distance(hero, transform()->position());
  const bool mayGiveUp = !isAlwaysTracking && distance > kGiveUpFactor * rangeDistance;

  if (isReached) {
    // A guard fighting at hand takes over the lock its fallen comrade held,
    // so the hero turns to the blade that is still swinging at him.
    if (HeroCtrl* h = mPlayerController.Get(); h && !h->ememyForTarget) h->ememyForTarget = transform();
    if (mayGiveUp) {
      GiveUp();
      Log::Info("Patrol:{}", isPatrolling);
      return;
    }
    if (distance > rangeDistance) isReached = false;
  } else {
    body.GoTo(hero);
    if (mayGiveUp) {
      GiveUp();
      return;
    }
    if (body.RemainingDistance() > body.StoppingDistance()) {
      if (!body.IsPlayingAny({"run", "walking"})) WalkOrRun(true);
      isReached = false;
      return;
    }
  }

  if (body.IsPlaying("idle") || isReached) return;
  isReached = true;
  body.Play("idle");
  body.Stand();
}

void EnemyAI::GiveUp() {
  // The lock goes with the chase: the hero would stay turned to a guard who left him.
  if (HeroCtrl* h = mPlayerController.Get(); h && h->ememyForTarget.Get() == transform()) h->ememyForTarget.Reset();
  isPatrolling = true;
  isStartTracking = false;
  isReached = false;
  body.SetStoppingDistance(calculatingDistance);
  InitAgent();
}

// ---- walking -----------------------------------------------------------------------

void EnemyAI::InitAgent() {
  body.SetSpeed(patrolSpeed);
  SetNextTarget();
  WalkOrRun(false);
}

void EnemyAI::SetNextTarget() {
  body.EnableAgent();
  // Without waypoints the way back is to its post, all the way there.
  if (patrolWayPoints.empty()) body.SetStoppingDistance(0.0f);
  if (NavMeshAgent* a = body.agent()) a->SetDestination(WayPointPosition());
}

Vec3 EnemyAI::WayPointPosition() const {
  if (patrolWayPoints.empty()) return postPosition;
  const GameObject* w = patrolWayPoints[static_cast<size_t>(wayPointIndex) % patrolWayPoints.size()].Get();
  return w ? w->transform()->position() : postPosition;
}

void EnemyAI::WalkOrRun(bool isRun) {
  body.Move();
  patrolSpeed = isRun ? kRunSpeed : kWalkSpeed;
  body.Play(isRun ? "run" : "walking");
  body.SetSpeed(patrolSpeed);
}

void EnemyAI::Patrol() {
  if (patrolWayPoints.empty()) {
    ReturnToPost();
    return;
  }
  body.EnableAgent();
  transform()->LookAt(WayPointPosition());
  if (body.RemainingDistance() > body.StoppingDistance()) {
    body.Release();
    if (!body.IsPlayingAny({"run", "walking"})) WalkOrRun(false);
    return;
  }
  if (!body.IsPlaying("idle")) {
    body.Play("idle");
    body.Stand();
  }
  if (isDelayedRequired) {
    waitAtTargetTimer += Time::deltaTime;
    if (waitAtTargetTimer <= atTargetWaitTime) return;
    waitAtTargetTimer = 0.0f;
  }
  wayPointIndex = (wayPointIndex + 1) % static_cast<int>(patrolWayPoints.size());
  SetNextTarget();
}

void EnemyAI::ReturnToPost() {
  body.EnableAgent();
  // A post off the mesh has no path: the guard settles where it stands. The
  // agent stops within its arrival tolerance of the post, and so does he.
  const float arrived = std::max(body.StoppingDistance(), NavMeshAgent::kArrivalDistance);
  if (body.HasPath() && body.RemainingDistance() > arrived) {
    transform()->LookAt(postPosition);
    body.Release();
    if (!body.IsPlayingAny({"run", "walking"})) WalkOrRun(false);
    return;
  }
  body.Stand();
  transform()->SetRotation(postRotation);
  PlayStationaryClip();
  isPatrolling = false;
}

void EnemyAI::PlayStationaryClip() { body.Play(stationaryClip); }

// ---- contacts ------------------------------------------------------------------------

void EnemyAI::OnCollisionEnter(const Collision& collision) {
  if (TakeProjectile(collision, *gameObject())) isAlwaysTracking = true;
}

// ---- registry ------------------------------------------------------------------------

KAGE_REGISTER(EnemyAI, EnemyHitTarget) {
  using E = EnemyAI;
  t.Field("isAlwaysTracking", &E::isAlwaysTracking)
      .Field("isAlwaysFollowAfterTracking", &E::isAlwaysFollowAfterTracking)
      .Field("hasWeapon", &E::hasWeapon)
      .Field("isLevelFailWhenCaught", &E::isLevelFailWhenCaught)
      .Field("isDelayedRequired", &E::isDelayedRequired)
      .Field("isTalking", &E::isTalking)
      .Field("isSitting", &E::isSitting)
      .Field("patrolSpeed", &E::patrolSpeed)
      .Field("atTargetWaitTime", &E::atTargetWaitTime)
      .Field("rangeDistance", &E::rangeDistance)
      .Field("hitDelayTime", &E::hitDelayTime)
      .Field("currentHealth", &E::currentHealth)
      .Field("patrolWayPoints", &E::patrolWayPoints)
      .Field("player", &E::player)
      .Field("bloodParticle", &E::bloodParticle)
      .Field("healthBar", &E::healthBar)
      .Field("weapons", &E::weapons)
      .Field("weaponColliders", &E::weaponColliders)
      .Field("isPatrolling", &E::isPatrolling)
      .Field("isStartTracking", &E::isStartTracking)
      .Field("isDied", &E::isDied)
      .Field("isGotHit", &E::isGotHit)
      .Field("isReached", &E::isReached)
      .ReadOnly("totalHealth", &E::getTotalHealth)
      .ReadOnly("calculatingDistance", &E::getCalculatingDistance)
      .ReadOnly("attackingDelayTime", &E::attackDelay)
      .ReadOnly("wayPointIndex", &E::getWayPointIndex)
      .ReadOnly("isHealthBarAttached", &E::getHealthBarAttached);
}

}  // namespace kage
