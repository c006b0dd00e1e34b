// Foot placement and the look-at, run in the animator's IK pass. Standing
// still in the locomotion tree, the feet go down onto uneven ground and the
// body drops by the height between them; in combat stance the head and chest
// turn towards where the camera aims.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

constexpr int kFeetLayer = 1;
constexpr int kLookLayer = 2;
// The idle-feet layer fades in slower than it fades out: a step off must not
// drag the feet.
constexpr float kFeetFadeIn = 0.1f;
constexpr float kFeetFadeOut = 0.2f;
constexpr float kFeetMinWeight = 0.1f;
// The probes start 1 m up, a hip's width apart, and reach 1 m below the origin.
constexpr float kFootSpread = 1.0f / 4.5f;
constexpr float kFootProbe = 2.0f;
// Less than this between the feet is level enough to leave the pose alone.
constexpr float kFootStepMin = 0.25f;
constexpr float kAnkleHeight = 0.09f;
// Far enough along the view that the aim barely shifts with the camera's offset.
constexpr float kLookDistance = 22.0f;
constexpr float kLookBody = 0.5f, kLookHead = 0.7f, kLookEyes = 0.0f, kLookClamp = 0.5f;

}  // namespace

void HeroCtrl::OnAnimatorIK(int layer) {
  if (layer == kFeetLayer) FeetPlacementIK();
  if (layer == kLookLayer) AimLookIK();
}

void HeroCtrl::FeetPlacementIK() {
  Animator* a = anim.Get();
  if (!a || a->layerCount() <= kFeetLayer) return;
  if (!useIdleFeetPlacement) {
    if (a->GetLayerWeight(kFeetLayer) != 0.0f) a->SetLayerWeight(kFeetLayer, 0.0f);
    return;
  }
  if (!grounded || !st.IsTag("MoveTree")) return;

  // This frame's correction goes by the weight as it stood before the fade.
  const float w = a->GetLayerWeight(kFeetLayer);
  const float dt = Time::deltaTime;
  const bool still = h == 0.0f && v == 0.0f;
  if (still && w < 1.0f) a->SetLayerWeight(kFeetLayer, w + (dt + kFeetFadeIn));
  if (!still && w > 0.0f) a->SetLayerWeight(kFeetLayer, w - (dt + kFeetFadeOut));
  if (w <= kFeetMinWeight) return;

  const Transform* t = transform();
  const Vec3 side = t->right() * kFootSpread;
  const Vec3 top = t->position() + t->up();
  const Vec3 down(0.0f, -1.0f, 0.0f);
  RaycastHit left, right;
  if (!Physics::Raycast(top - side, down, left, kFootProbe, groundLayers)) return;
  if (!Physics::Raycast(top + side, down, right, kFootProbe, groundLayers)) return;

  const float d = std::fabs(left.distance - right.distance);
  if (d < kFootStepMin) return;
  a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, w);
  a->SetIKPositionWeight(AvatarIKGoal::RightFoot, w);
  a->SetBodyPosition(a->bodyPosition() - Vec3(0.0f, d * w, 0.0f));
  const Vec3 ankle(0.0f, kAnkleHeight, 0.0f);
  a->SetIKPosition(AvatarIKGoal::LeftFoot, left.point + ankle);
  a->SetIKPosition(AvatarIKGoal::RightFoot, right.point + ankle);
}

void HeroCtrl::AimLookIK() {
  Animator* a = anim.Get();
  const GameObject* c = cam.Get();
  if (!a || !c) return;
  if (baseState != BaseState::Combat || st.IsTag("Evade_F")) return;
  const Transform* ct = c->transform();
  a->SetLookAtPosition(ct->position() + ct->forward() * kLookDistance);
  a->SetLookAtWeight(1.0f, kLookBody, kLookHead, kLookEyes, kLookClamp);
}

}  // namespace kage
