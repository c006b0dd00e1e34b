// Walls and landings, shared by the Base and Combat steps: the low and high
// wall probes on the ground, the wall run in the air with its cool-down, the
// landing timer behind "CanLand" and the navigation agent's pause in a jump.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

constexpr float kWallProbeStick = 0.5f;  // forward push that looks for walls ahead
constexpr float kHighRayRaise = 1.4f, kHighRayReach = 1.6f;
constexpr float kLowRayRaise = 1.0f, kLowRayReach = 1.5f;
constexpr int kWallMoveVariants = 3;

constexpr float kWallRunStick = 0.2f;
constexpr float kWallRunRaise = 1.0f;
constexpr float kWallRunReach = 0.2f;  // beyond the capsule
constexpr float kWallRunLift = 3.0f;
constexpr float kWallRunCoolDown = 3.0f;
constexpr float kWallRunShare = 0.25f;  // of the cool-down that a run may last

// "CanLand": not in the first 0.2 s of a jump; after a shorter hop, 0.4 s on the ground.
constexpr float kCanLandAir = 0.2f, kAirCount = 0.3f, kCanLandGround = 0.4f;
// Step durations summed in floats: a mark counts as reached on the step that reaches it.
constexpr float kTimeSlack = 1e-4f;

}  // namespace

void HeroCtrl::WallGround() {
  if (v < kWallProbeStick) {
    SetBool("WallLow", false);
    SetBool("WallHigh", false);
    return;
  }
  Transform* t = transform();
  const float radius = capsule ? capsule->radius : 0.0f;
  const bool high = Physics::Raycast(t->position() + t->up() * kHighRayRaise, t->forward(),
                                     radius * kHighRayReach, wallRunLayers);
  const bool low =
      Physics::Raycast(t->position() + t->up() * kLowRayRaise, t->forward(), radius * kLowRayReach, wallRunLayers);
  if (in.doJumpDown) anim->SetInteger("RandomM", Random::Range(0, 10000) % kWallMoveVariants);
  SetBool("WallLow", low && !high);
  SetBool("WallHigh", high);
}

void HeroCtrl::WallRun() {
  if (!canWallRun || v < kWallRunStick) return;
  Transform* t = transform();
  const Vec3 origin = t->position() + t->up() * kWallRunRaise;
  const Vec3 fwd = t->forward(), right = t->right(), up = t->up();
  const float reach = (capsule ? capsule->radius : 0.0f) + kWallRunReach;
  const bool left = Physics::Raycast(origin, glm::normalize(-right + fwd / 4.0f), reach, wallRunLayers);
  const bool rightHit = Physics::Raycast(origin, glm::normalize(right + fwd / 4.0f), reach, wallRunLayers);
  const bool ahead = Physics::Raycast(origin, fwd, reach, wallRunLayers);
  Rigidbody* rb = body.Get();
  if (anim->IsInTransition(0) || (rb && rb->isKinematic())) return;

  // Left wins over right, either side over the wall ahead.
  const char* run = left ? "WallRunL" : rightHit ? "WallRunR" : ahead ? "WallRunUp" : nullptr;
  if (!run) {
    SetBool("WallRunL", false);
    SetBool("WallRunR", false);
    SetBool("WallRunUp", false);
    return;
  }
  const char* state = left ? "WallRun.RunL" : rightHit ? "WallRun.RunR" : "WallRun.RunUp";
  if (rb) rb->SetVelocity(ahead && !left && !rightHit ? fwd / 2.0f : fwd * std::fabs(v) + up * kWallRunLift);
  if (!st.IsName(state)) {
    SetBool(run, true);
    StartCoroutine(WallRunCoolDown(kWallRunCoolDown));
  }
  if (in.doJumpDown) {  // a jump off the wall
    StartCoroutine(NavControllerInJump());
    SetBool("Jump", true);
    PlaySound(kJumpSound);
  }
  SetBool("WallRunL", left);
  SetBool("WallRunR", rightHit);
  SetBool("WallRunUp", ahead);
}

Routine HeroCtrl::WallRunCoolDown(float sec) {
  canWallRun = true;
  co_await WaitForSeconds{sec * kWallRunShare};
  canWallRun = false;
  SetBool("WallRunL", false);
  SetBool("WallRunR", false);
  SetBool("WallRunUp", false);
  co_await WaitForSeconds{sec};
  canWallRun = true;
}

void HeroCtrl::ClearWallRunOnGround() {
  if (!st.IsTag("WallRun") || !grounded) return;
  SetBool("WallRunL", false);
  SetBool("WallRunR", false);
  SetBool("WallRunUp", false);
}

Routine HeroCtrl::NavControllerInJump() {
  // The agent would pull the airborne hero back onto the walkable surface.
  Ref<NavMeshAgent> a = GetComponent<NavMeshAgent>();
  if (NavMeshAgent* n = a.Get()) n->SetEnabled(false);
  co_await jumpDelay;
  if (NavMeshAgent* n = a.Get()) n->SetEnabled(true);
}

void HeroCtrl::LandingTimerGrounded(float dt) {
  if (anim->GetBool("CanLand")) {
    groundTime = 0.0f;
    return;
  }
  groundTime += dt;
  if (groundTime + kTimeSlack >= kCanLandGround) SetBool("CanLand", true);
}

void HeroCtrl::LandingTimerAirborne(float dt) {
  if (groundTime > kAirCount + kTimeSlack) return;
  groundTime += dt;
  SetBool("CanLand", groundTime + kTimeSlack >= kCanLandAir);
}

}  // namespace kage
