// Swimming: the Swim step, buoyancy and the body's tilt toward the view.
// Entering and leaving the water live with the other triggers.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

constexpr float kSwimTurnRate = 55.0f;  // degrees per second at full mX
constexpr float kFloatEase = 2.0f;      // how fast buoyancy takes over the velocity
// Looking down more steeply than this pins the tilt at its limit.
constexpr float kSteepView = 150.0f;
constexpr float kSteepTilt = 140.0f;
constexpr float kLeastTilt = 5.0f;  // smaller tilts leave the clip's pose alone
// Hauling out on to a ledge at the water line (a bank, a ramp's side).
constexpr float kLedgeReach = 0.55f;     // ahead of his middle, past the capsule
constexpr float kLedgeAbove = 0.75f;     // the highest ledge over the water he can reach
constexpr float kLedgeBelow = 0.5f;      // under the water deeper than this, he swims on
constexpr float kLedgeOverFeet = 0.35f;  // a lower one he simply wades on to
constexpr float kLedgeClear = 0.05f;     // his soles over its top: he is up
constexpr float kBlockedSpeed = 0.3f;    // m/s: slower than this his stroke is stopped
constexpr float kHaulSpeed = 2.5f;       // up, at the least
constexpr float kHaulOn = 0.8f;          // and on to the ledge

}  // namespace

float HeroCtrl::DistToSurf() const { return distY - transform()->position().y; }

bool HeroCtrl::HaulOut(const Vec3& stroke) {
  Rigidbody* rb = body.Get();
  Vec3 dir(stroke.x, 0.0f, stroke.z);
  if (!rb || glm::length(dir) < 1e-3f) return false;
  dir = math::Normalize(dir);
  // Started only when the ledge stops him; once rising he goes on until his
  // feet clear its edge. A free stroke casts nothing.
  const Vec3 v = rb->velocity();
  const bool rising = v.y > 0.5f * kHaulSpeed;
  if (!rising && glm::length(Vec3(v.x, 0.0f, v.z)) > kBlockedSpeed) return false;
  const Vec3 p = transform()->position();
  const Vec3 from = Vec3(p.x, distY + kLedgeAbove, p.z) + dir * kLedgeReach;
  RaycastHit ledge;
  if (!Physics::Raycast(from, -math::kUp, ledge, kLedgeAbove + kLedgeBelow, groundLayers & ~(1u << kBoneLayer)) ||
      ledge.normal.y < 0.7f)
    return false;
  if (ledge.point.y < (rising ? p.y - kLedgeClear : p.y + kLedgeOverFeet)) return false;
  // Out of the water gravity takes him again: leave it fast enough to carry
  // his soles over the edge.
  const float rise = ledge.point.y + 2.0f * kLedgeClear - distY;
  const float up = std::max(kHaulSpeed, std::sqrt(2.0f * -Physics::gravity.y * std::max(rise, 0.0f)));
  rb->SetVelocity(math::kUp * up + dir * kHaulOn);
  return true;
}

void HeroCtrl::_Swim() {
  Rigidbody* rb = body.Get();
  if (!rb) return;
  const float dt = Time::fixedDeltaTime;
  const float d = DistToSurf();
  Floating(d, liftVector);

  anim->SetFloat("WaterLevel", d);
  rb->drag = waterDrag;
  Transform* t = transform();
  if (mX != 0.0f) t->Rotate(math::kUp, mX * dt * diveRotSpeed * kSwimTurnRate, Space::Self);

  if (h == 0.0f && v == 0.0f) return;
  const Vec3 side = t->right() * h;
  if (HaulOut(side + t->forward() * v)) return;
  if (d >= offsetToSurf) {
    // Deep: he swims where the camera looks, pitch and all.
    const Vec3 look = cam ? cam->transform()->forward() : t->forward();
    rb->SetVelocity(math::Normalize(side + look * v) * swimSpeed);
  } else if (grounded) {
    // Shallow, feet on the bottom: he wades along his own heading.
    rb->SetVelocity(math::Normalize(side + t->forward() * v) * swimSpeed);
  } else {
    // Afloat above his depth: he sinks back to it, drifting the way he pushes.
    // Handing Floating the stroke on top of the lift would reverse it there,
    // and push him back against a shelf he is swimming off.
    Floating(d, liftVector - (side + t->forward() * v));
  }
}

void HeroCtrl::Floating(float distToSurf, const Vec3& liftVec) {
  Rigidbody* rb = body.Get();
  if (!rb) return;
  // Below the floating depth he rises, above it he sinks back.
  const Vec3 target = distToSurf > offsetToSurf ? liftVec : -liftVec;
  rb->SetVelocity(math::Lerp(rb->velocity(), target, kFloatEase * Time::fixedDeltaTime));
}

void HeroCtrl::DiveRotation(float speed) {
  float goal = 0.0f;
  if (!grounded) {
    const Vec3 look = cam ? cam->transform()->forward() : transform()->forward();
    const float a = math::Angle(look, transform()->up());
    goal = a < kSteepView ? a - 90.0f : kSteepTilt;
  }
  curAngle = math::Lerp(curAngle, goal, Time::deltaTime * speed);
  // Pitch the animated hips forward about his right: head down while he dives.
  if (curAngle > kLeastTilt && rootBone)
    rootBone->SetLocalRotation(rootBone->localRotation() * math::AngleAxis(curAngle, math::kRight));
}

}  // namespace kage
