// Swimming: the Swim step, buoyancy and the body's tilt toward the view.
// Entering and leaving the water live with the other triggers.
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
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

}  // namespace

float HeroCtrl::DistToSurf() const { return distY - transform()->position().y; }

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
