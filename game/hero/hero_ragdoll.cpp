// The ragdoll, base state PhysX: the animator is off and the skeleton's bodies,
// dormant since start-up, carry the hero until he lies still on the ground (or
// the climb button is pressed); then he turns along his body and gets up.
#include <algorithm>

#include "engine/anim/mannequin.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

constexpr float kStickPush = 2.0f;  // launch speed along the stick
constexpr float kThrowDown = 3.0f;  // and down, so he drops rather than floats
constexpr float kFollowRate = 100.0f;
constexpr float kBackAngle = 40.0f;  // half of 80: the hips' forward that far from down, he lies on his back
constexpr float kTurnReach = 2.0f;
constexpr int kGetUpFromBack = 0;
constexpr int kGetUpFromFront = 1;

Rigidbody* BodyOf(const Transform* t) { return t ? t->gameObject()->GetComponent<Rigidbody>() : nullptr; }

// The root bone's axis the get-up turns along. The mannequin's hips share the
// body's frame, so this runs from the head to the feet: lying on his back he
// turns to face his feet, face down to face his head, as the get-ups start.
Vec3 AlongBody(const Transform& root) { return -root.up(); }

}  // namespace

void HeroCtrl::StartRagdoll() {
  startRagdoll = true;
  if (Animator* a = anim.Get()) {
    a->cullingMode = AnimatorCullingMode::AlwaysAnimate;
    a->SetEnabled(false);
  }

  Transform* t = transform();
  Rigidbody* rb = body.Get();
  Vec3 launch = (rb ? rb->velocity() : Vec3(0.0f)) + t->forward() * v * kStickPush + t->right() * h * kStickPush;
  launch.y -= kThrowDown;

  if (rb) rb->SetKinematic(true);
  Physics::IgnoreLayerCollision(kBoneLayer, kBoneLayer);
  SetRagdollBodies(true, launch);

  StartCoroutine(JustHolster());
  startRagdoll = false;
  baseState = BaseState::PhysX;
}

void HeroCtrl::_PhysX() {
  if (endRagdoll) EndRagdoll(1);

  FollowRootBone(Time::fixedDeltaTime);
  Rigidbody* rootBody = BodyOf(rootBone.Get());
  const float speed = rootBody ? glm::length(rootBody->velocity()) : 0.0f;

  if (speed <= endRagForce && grounded) {
    if (RagdollLieAngle() >= kBackAngle) {
      if (anim) anim->SetInteger("RandomM", kGetUpFromBack);
      MainRotationRagDoll(kTurnReach);
      EndRagdoll(kGetUpFromBack);
    } else {
      if (rootBody) rootBody->SetVelocity(Vec3(0.0f));
      if (anim) anim->SetInteger("RandomM", kGetUpFromFront);
      MainRotationRagDoll(-kTurnReach);
      EndRagdoll(kGetUpFromFront);
    }
  } else if (in.doClimb) {
    MainRotationRagDoll(-kTurnReach);
    EndRagdoll(kGetUpFromFront);
  }
}

void HeroCtrl::FollowRootBone(float dt) {
  Transform* root = rootBone.Get();
  if (!root) return;
  // Moving the hero carries the whole skeleton along: the bone goes back where the body lies.
  const Vec3 p = root->position();
  Transform* t = transform();
  t->SetPosition(math::Lerp(t->position(), p, std::min(1.0f, kFollowRate * dt)));
  root->SetPosition(p);
}

void HeroCtrl::LandUnderBody() {
  Transform* root = rootBone.Get();
  if (!root || !grounded) return;
  const Vec3 p = root->position();
  transform()->SetPosition(groundHit.point);
  root->SetPosition(p);
}

// Half the angle between the root bone's forward and the hero's down: 0 face
// down, 45 on his side, 90 on his back.
float HeroCtrl::RagdollLieAngle() const {
  const Transform* root = rootBone.Get();
  if (!root) return 0.0f;
  const Vec3 d = root->forward() - transform()->up();
  // Forward straight up leaves no difference; the angle tends to 90 there.
  if (glm::length(d) < 1e-4f) return 90.0f;
  return math::Angle(d, root->forward());
}

void HeroCtrl::MainRotationRagDoll(float f) {
  const Transform* root = rootBone.Get();
  if (!root) return;
  Transform* t = transform();
  Vec3 to = root->position() + AlongBody(*root) * f - t->position();
  to.y = 0.0f;  // about the vertical only
  if (glm::length(to) < 1e-4f) return;
  t->SetRotation(math::LookRotation(math::Normalize(to)));
}

void HeroCtrl::EndRagdoll(int s) {
  // On his feet where the get-up starts: on the floor, under the hips.
  LandUnderBody();
  if (Rigidbody* rb = body.Get()) rb->SetKinematic(false);
  SetRagdollBodies(false, Vec3(0.0f));
  if (Animator* a = anim.Get()) {
    a->SetEnabled(true);
    a->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    a->SetBool("StandUp", true);
    a->SetInteger("RandomM", s);
  }
  // The state sampled before the fall must not start the ragdoll again before
  // the animator has left it.
  st = AnimatorStateInfo{};
  baseState = BaseState::Base;
  endRagdoll = false;
}

// The bones' own bodies only: the weapons and hit zones riding on them keep theirs.
void HeroCtrl::SetRagdollBodies(bool active, const Vec3& launch) {
  // The capsule stays with the hero but must not shove the limbs it now stands among.
  if (CapsuleCollider* c = capsule.Get()) c->isTrigger = active;
  auto* figure = GetComponent<Mannequin>();
  if (!figure) return;
  figure->SetRagdollActive(active);
  for (Rigidbody* rb : figure->RagdollBodies()) {
    if (active) {
      rb->drag = 0.0f;
      rb->SetVelocity(launch);
    } else {
      // Dormant as at start-up: a trigger that takes no part until the next fall.
      for (Collider* c : rb->gameObject()->GetComponents<Collider>()) c->isTrigger = true;
    }
  }
}

}  // namespace kage
