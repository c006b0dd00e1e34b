// Climbing: the search for something to grab above or below, the reach to it,
// hanging from a ledge and shimmying along it, swinging round corners, wall
// faces, the pull-up over a top ledge and letting go. The body is kinematic the
// whole time; every move sets the hero's position directly and the climb
// controller only shows it.
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

constexpr float kStickDeadZone = 0.2f;
constexpr float kJumpReach = 0.4f;    // a jump only grabs what is this close
constexpr float kAlignLimit = 60.0f;  // degrees between his right axis and the climbable's
constexpr float kLongReach = 1.0f;    // farther grabs play the long reach
constexpr float kReachRate = 11.0f;   // x climbSpeed: the lerp towards the hang point
constexpr float kHangReached = 0.1f;
constexpr float kCornerProbeRadius = 0.2f;
constexpr float kCornerProbeReach = 0.4f;
constexpr float kShimmyFast = 0.9f;    // m/s in the hand-over-hand half of the cycle
constexpr float kShimmySlow = 0.3f;    // and in the half where the other hand follows
constexpr float kEdgeEndPose = 0.44f;  // local x where the end-of-edge pose starts
constexpr float kEdgeEnd = 0.5f;       // and where he drops off
constexpr float kCornerNearAngle = 15.0f;
constexpr float kCornerFastRate = 15.0f;  // x speed, once nearly aligned
constexpr float kCornerSlowRate = 4.0f;
constexpr float kAligned = 0.01f;
constexpr float kWallTopShare = 1.1f;  // x heightOffsetToEdge: near the top a wall becomes an edge
constexpr float kWallStep = 1.0f;
constexpr float kWallRate = 1.3f;       // x climbSpeed
constexpr float kPullUpRise = 8.0f;     // x climbSpeed, up to 40 % of the pull-up
constexpr float kPullUpForward = 2.5f;  // x climbSpeed, from 40 % to 60 %
constexpr float kPullUpRiseEnd = 0.4f;
constexpr float kPullUpForwardEnd = 0.6f;
// Past 60 % the forward move goes on until his heels are over the top (a thin
// rim left him balancing on it, and he fell back off), at most to here.
constexpr float kPullUpForwardCap = 0.9f;
constexpr float kHeelMargin = 0.15f;  // m behind his capsule that must be over the top too
constexpr float kHeelReach = 0.6f;   // m under his feet the top may be
constexpr float kMatchNear = 0.1f;
constexpr int kMoveVariants = 3;

enum class Kind { None, Ledge, LedgeOh, Top, TopOh, Wall, Area };

Kind KindOf(const std::string& name) {
  if (name == "climbObject") return Kind::Ledge;
  if (name == "climbObjectOh") return Kind::LedgeOh;
  if (name == "climbObjectTop") return Kind::Top;
  if (name == "climbObjectTopOh") return Kind::TopOh;
  if (name == "climbWall") return Kind::Wall;
  if (name == "climbArea") return Kind::Area;
  return Kind::None;
}

bool IsWallFace(const Transform* t) {
  const Kind k = t ? KindOf(t->gameObject()->name) : Kind::None;
  return k == Kind::Wall || k == Kind::Area;
}

float Round2(float x) { return std::round(x * 100.0f) / 100.0f; }

}  // namespace

bool HeroCtrl::ClimbSearch() {
  // Without a climb controller nothing may grab: the ground step would be left
  // in charge of a kinematic body.
  if (!animCtrl.climb) return false;
  CheckClimb();
  return climbState != ClimbState::None;
}

void HeroCtrl::FaceClimb(const Quat& q) {
  transform()->SetRotation(q);
}

void HeroCtrl::CheckClimb() {
  if (!canClimb || !in.doClimb) return;
  bool upward = false;
  if (v > kStickDeadZone)
    upward = true;
  else if (v >= -kStickDeadZone)
    return;

  climbCheckDistance = grounded || baseState != BaseState::Base ? cacheDist : kJumpReach;
  Transform* t = transform();
  const Vec3 centre = t->position() + t->up() * heightOffsetToEdge;
  RaycastHit hit;
  if (!Physics::CapsuleCast(centre - t->forward(), centre + t->forward(), climbCheckRadius, upward ? t->up() : -t->up(),
                            hit, climbCheckDistance, climbLayers))
    return;
  Transform* found = hit.collider->transform();
  if (math::Angle(t->right(), found->right()) >= kAlignLimit) return;
  if (upward && isTop) return;  // holding a top already: over it is the pull-up's job
  if (found != curT.Get()) {
    curT = found;
    nextPoint = hit.point;
  }
  const Vec3 e = found->eulerAngles();
  if (upward) {
    FaceClimb(math::Euler(e.x, e.y, 0.0f));
  } else {
    FaceClimb(math::Euler(0.0f, e.y, 0.0f));
    isTop = false;
    SetBool("Top", false);
  }
  anim->SetInteger("RandomM", Random::Range(0, 10000) % kMoveVariants);

  ClimbState next = ClimbState::None;
  const Kind kind = KindOf(found->gameObject()->name);
  switch (kind) {
    case Kind::Ledge:
    case Kind::LedgeOh:
    case Kind::Top:
    case Kind::TopOh:
      next = ClimbState::Climb;
      isOverhang = kind == Kind::LedgeOh || kind == Kind::TopOh;
      isTop = kind == Kind::Top || kind == Kind::TopOh;
      break;
    case Kind::Wall:
      if (upward) {
        next = grounded ? ClimbState::Wall : ClimbState::Area;
        isTop = true;
      }
      break;
    case Kind::Area:
      next = ClimbState::Area;
      break;
    case Kind::None:
      break;
  }
  if (next != ClimbState::None)
    if (Rigidbody* rb = body.Get()) rb->SetKinematic(true);
  isClimb = true;
  climbState = next;
  pullUpAsked = false;
  climbUp = upward;
  climbLong = hit.distance > kLongReach;
}

void HeroCtrl::_Climb() {
  st = anim->GetCurrentAnimatorStateInfo(0);
  switch (climbState) {
    case ClimbState::Climb:
    case ClimbState::Area:
      ClimbTo();
      reset = false;
      break;
    case ClimbState::Top:
      isTop = false;
      PullUp();
      reset = false;
      break;
    case ClimbState::Corner:
      CornerLerp(climbSpeed);
      reset = false;
      break;
    case ClimbState::Wall:
      WallClimb();
      reset = false;
      break;
    case ClimbState::Edge:
      EdgeClimb();
      reset = false;
      break;
    case ClimbState::None:
      if (!reset) ExitClimb();
      CheckClimb();
      break;
  }
  // Jump: let go now; with the stick pushed the ground step jumps off next.
  if (in.doJumpDown) {
    climbState = ClimbState::None;
    jumpOffNext = v != 0.0f;
  }
  if (anim->IsInTransition(0)) return;
  if (st.IsTag("Jump")) SetBool("Jump", false);
  if (st.IsTag("Oh")) {
    SetBool("Overhang", false);
    isOverhang = false;
  }
}

void HeroCtrl::ClimbTo() {
  if (isClimb) {
    SetBool("Climb", climbUp && climbLong);
    SetBool("ClimbShort", climbUp && !climbLong);
    SetBool("ClimbDown", !climbUp && climbLong);
    SetBool("ClimbDownShort", !climbUp && !climbLong);
    isClimb = false;
  }
  if (grounded && v < 0.0f) {
    climbState = ClimbState::None;  // climbing down onto the ground lets go
    return;
  }
  if (st.IsTag("Pre")) return;  // the wind-up before the reach

  Transform* t = transform();
  const Vec3 hang = nextPoint - t->up() * heightOffsetToEdge - t->forward() * climbOffsetToWall;
  t->SetPosition(math::Lerp(t->position(), hang, Time::fixedDeltaTime * climbSpeed * kReachRate));
  if (math::Distance(t->position(), hang) >= kHangReached) return;
  for (const char* reach : {"Climb", "ClimbShort", "ClimbDown", "ClimbDownShort"}) SetBool(reach, false);
  if (isOverhang) SetBool("Overhang", true);
  climbState = IsWallFace(curT.Get()) ? ClimbState::Wall : ClimbState::Edge;
}

void HeroCtrl::EdgeClimb() {
  Transform* t = transform();
  Transform* edge = curT.Get();
  if (!edge) {
    climbState = ClimbState::None;
    return;
  }
  const Vec3 local = edge->InverseTransformPoint(t->position());
  MatchP(std::fabs(local.z), climbOffsetToWall, math::kForward, -math::kForward);
  MatchP(std::fabs(local.y), heightOffsetToEdge, math::kUp, -math::kUp);
  if (isOverhang) SetBool("Overhang", true);

  // A press while the hang sways (near an end of the edge) waits for the sway to settle.
  if (isTop && in.doClimb) pullUpAsked = true;
  if (!st.IsTag("Oh") && !anim->IsInTransition(0)) {
    if (h != 0.0f) ShimmyAlongEdge();
    if (pullUpAsked && isTop && climbState == ClimbState::Edge) {
      pullUpAsked = false;
      SetBool("Top", true);
      climbState = ClimbState::Top;
    }
  }

  if (local.x >= kEdgeEndPose) {
    SetBool("HangR", true);
    if (local.x >= kEdgeEnd) climbState = ClimbState::None;  // off the right end
  } else if (local.x <= -kEdgeEndPose) {
    SetBool("HangL", true);
    if (local.x <= -kEdgeEnd) climbState = ClimbState::None;
  } else {
    SetBool("HangL", false);
    SetBool("HangR", false);
    // From the middle of an edge he may climb on to the next one above or below.
    if (!anim->IsInTransition(0)) CheckClimb();
  }
}

void HeroCtrl::ShimmyAlongEdge() {
  Transform* t = transform();
  const bool right = h > 0.0f;
  const Vec3 grip = t->position() + t->forward() * climbOffsetToWall + t->up() * heightOffsetToEdge;
  RaycastHit hit;
  if (Physics::SphereCast(grip, kCornerProbeRadius, right ? t->right() : -t->right(), hit, kCornerProbeReach,
                          climbLayers)) {
    nextPoint = hit.point;
    curT = hit.collider->transform();
    SetBool(right ? "CornerR" : "CornerL", true);
    climbState = ClimbState::Corner;
    pullUpAsked = false;
    cornerReach = right ? cornerSideOffset : -cornerSideOffset;
  }
  // The pace follows the hang-move cycle: the leading hand's half is the quick one.
  const float f = st.normalizedTime - std::floor(st.normalizedTime);
  const bool firstHalf = f < 0.5f;
  const float speed = right == firstHalf ? kShimmyFast : kShimmySlow;
  t->Translate(curT->right() * (right ? speed : -speed) * Time::fixedDeltaTime, Space::World);
}

void HeroCtrl::CornerLerp(float speed) {
  Transform* t = transform();
  Transform* next = curT.Get();
  if (!next) {
    climbState = ClimbState::None;
    return;
  }
  const Vec3 hang =
      nextPoint + t->right() * cornerReach - t->forward() * climbOffsetToWall - t->up() * heightOffsetToEdge;
  const float angle = math::Angle(t->right(), next->right());
  const float rate = (angle <= kCornerNearAngle ? kCornerFastRate : kCornerSlowRate) * speed;
  const float step = rate * Time::fixedDeltaTime;
  SetBool("HangL", false);
  SetBool("HangR", false);
  t->SetPosition(math::Lerp(t->position(), hang, step));
  FaceClimb(math::Lerp(t->rotation(), next->rotation(), step));
  if (angle > kAligned) return;
  const Vec3 local = next->InverseTransformPoint(t->position());
  MatchP(std::fabs(local.z), climbOffsetToWall, math::kForward, -math::kForward);
  SetBool("CornerL", false);
  SetBool("CornerR", false);
  climbState = ClimbState::Edge;
}

void HeroCtrl::WallClimb() {
  Transform* t = transform();
  Transform* face = curT.Get();
  if (!face || (grounded && v < 0.0f)) {
    climbState = ClimbState::None;
    return;
  }
  const Vec3 local = face->InverseTransformPoint(t->position());
  SetBool("WallClimb", true);
  if (std::fabs(local.y) < heightOffsetToEdge * kWallTopShare) {
    SetBool("WallClimb", false);
    climbState = ClimbState::Edge;  // near the top he hangs from it
    return;
  }
  MatchP(std::fabs(local.z), climbOffsetToWall, math::kForward, -math::kForward);
  if (v == 0.0f) return;
  Vec3 target = t->position() + t->up() * kWallStep;
  if (v < 0.0f) {
    target = t->position() - t->up() * kWallStep;
    // At the bottom of the climbable face, or on the ground, he lets go.
    if (grounded || !Physics::Raycast(t->position(), t->forward(), climbOffsetToWall, climbLayers)) {
      climbState = ClimbState::None;
      return;
    }
  }
  t->SetPosition(math::Lerp(t->position(), target, Time::fixedDeltaTime * climbSpeed * kWallRate));
}

void HeroCtrl::PullUp() {
  if (!st.IsTag("Top") || anim->IsInTransition(0)) return;
  const float time = st.normalizedTime;
  if (time > 1.0f) {
    climbState = ClimbState::None;
    return;
  }
  Transform* t = transform();
  const float dt = Time::fixedDeltaTime;
  const bool forward =
      time > kPullUpRiseEnd && (time <= kPullUpForwardEnd || (time <= kPullUpForwardCap && !HeelsOverTop()));
  if (time <= kPullUpRiseEnd) {
    t->Translate(math::kUp * climbSpeed * kPullUpRise * dt, Space::Self);
  } else if (forward) {
    t->Translate(math::kForward * climbSpeed * kPullUpForward * dt, Space::Self);
  }
  Rigidbody* rb = body.Get();
  if (!rb) return;
  if (time > kPullUpForwardEnd && !forward && rb->isKinematic()) rb->SetKinematic(false);
  if (time > kPullUpRiseEnd && !rb->isKinematic()) rb->SetVelocity(Vec3(0.0f, rb->velocity().y, 0.0f));
}

bool HeroCtrl::HeelsOverTop() {
  Transform* t = transform();
  const float raise = capsule ? capsule->center.y : 0.0f;
  const float back = (capsule ? capsule->radius : 0.0f) + kHeelMargin;
  RaycastHit hit;
  return Physics::Raycast(t->position() + t->up() * raise - t->forward() * back, -t->up(), hit, raise + kHeelReach,
                          groundLayers);
}

void HeroCtrl::ExitClimb() {
  if (!animCtrl.climb) return;
  if (Rigidbody* rb = body.Get()) rb->SetKinematic(false);
  isTop = false;
  pullUpAsked = false;
  isOverhang = false;
  if (Transform* held = curT.Get()) transform()->SetRotation(math::Euler(0.0f, held->eulerAngles().y, 0.0f));
  climbState = ClimbState::None;
  curT.Reset();
  if (animCtrl.baseC) anim->SetController(animCtrl.baseC);
  reset = true;
  baseState = BaseState::Base;
}

void HeroCtrl::MatchP(float dist, float desiredDist, const Vec3& positive, const Vec3& negative) {
  if (Round2(dist) == Round2(desiredDist)) return;
  const float base = climbSpeed * Time::fixedDeltaTime;
  const float far = base * smoothDistanceSpeed * 2.0f;
  const float near = base / (smoothDistanceSpeed / 1.5f);
  Transform* t = transform();
  if (dist > desiredDist)
    t->Translate(positive * (dist > desiredDist + kMatchNear ? far : near), Space::Self);
  else
    t->Translate(negative * (dist < desiredDist - kMatchNear ? far : near), Space::Self);
}

}  // namespace kage
