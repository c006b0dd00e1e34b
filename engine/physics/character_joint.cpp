/*
 * Keeps the rest pose of a ball joint and enters the joint in the physics system while it is
 * enabled. CaptureRestPose stores the joint frame relative to the connected body, or in world
 * space when there is none, together with copies of the fields it came from. RestStale compares
 * those copies with the live fields to tell whether the pose still fits.
 */
#include "engine/physics/character_joint.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace kage {

CharacterJoint::CharacterJoint() { SetHooks(kHookNone); }

CharacterJoint::~CharacterJoint() {
  if (state_) state_->system->RemoveJoint(*this);
}

void CharacterJoint::Awake() {
  // Bones wake in the pose they were built in: that is the rest pose.
  CaptureRestPose();
}

void CharacterJoint::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Current()) system->AddJoint(*this);
}

void CharacterJoint::OnDisable() {
  // Leaves through the system that holds the record, not through Current(), which need not be the
  // one it joined.
  if (state_) state_->system->RemoveJoint(*this);
}

bool CharacterJoint::IsConnected() const { return state_ && state_->constraint; }

Quat CharacterJoint::FrameRotation() const {
  // Twist along X, first swing about Z, second about Y: how the solver's frame is laid out.
  Vec3 x = math::Normalize(axis);
  if (x == Vec3(0.0f)) x = Vec3(1, 0, 0);
  // Takes out the part of swingAxis that lies along x: with x = (1,0,0), a swingAxis of (1,1,0)
  // leaves (0,1,0).
  Vec3 z = swingAxis - x * glm::dot(swingAxis, x);
  // A zero or parallel swingAxis leaves nothing to normalise, so some perpendicular is made
  // instead. The 0.9 test picks a helper axis well away from x, which keeps the cross product from
  // vanishing.
  if (glm::dot(z, z) < 1e-8f) z = glm::cross(x, std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
  z = glm::normalize(z);
  // This order makes x, y, z right-handed; a mirrored basis would not be a rotation and has no
  // quaternion.
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void CharacterJoint::CaptureRestPose() {
  const Pose own = WorldPose(*transform());
  const Vec3 origin = own.position + own.rotation * (own.scale * anchor);
  const Quat frame = own.rotation * FrameRotation();
  if (Rigidbody* other = connectedBody.Get()) {
    const Pose p = WorldPose(*other->transform());
    const Quat inv = glm::inverse(p.rotation);
    Vec3 local = inv * (origin - p.position);
    // Undoes the other object's scale axis by axis; a flattened axis would divide by zero, so it
    // gets 0.
    for (int k = 0; k < 3; ++k) local[k] = std::abs(p.scale[k]) > 1e-8f ? local[k] / p.scale[k] : 0.0f;
    restPosition_ = local;
    restRotation_ = glm::normalize(inv * frame);
  } else {
    restPosition_ = origin;
    restRotation_ = frame;
  }
  restFor_ = connectedBody;
  restForWorld_ = !connectedBody;
  restAnchor_ = anchor;
  restAxis_ = axis;
  restSwingAxis_ = swingAxis;
  hasRest_ = true;
}

bool CharacterJoint::RestStale() const {
  if (!hasRest_) return true;
  // The flag catches a switch between a body and the world; the bodies themselves are compared
  // only while one is set.
  if (restForWorld_ != !connectedBody || (connectedBody && restFor_.Get() != connectedBody.Get())) return true;
  return restAnchor_ != anchor || restAxis_ != axis || restSwingAxis_ != swingAxis;
}

KAGE_REGISTER(CharacterJoint, Behaviour) {
  t.Field("connectedBody", &CharacterJoint::connectedBody);
  t.Field("anchor", &CharacterJoint::anchor);
  t.Field("axis", &CharacterJoint::axis);
  t.Field("swingAxis", &CharacterJoint::swingAxis);
  t.Field("twistLowLimit", &CharacterJoint::twistLowLimit);
  t.Field("twistHighLimit", &CharacterJoint::twistHighLimit);
  t.Field("swingLimit", &CharacterJoint::swingLimit);
  t.Field("swing2Limit", &CharacterJoint::swing2Limit);
  t.Field("enableCollision", &CharacterJoint::enableCollision);
  t.ReadOnly("connectedAnchor", &CharacterJoint::connectedAnchor);
  t.ReadOnly("isConnected", &CharacterJoint::IsConnected);
  t.Method("CaptureRestPose", &CharacterJoint::CaptureRestPose);
}

}  // namespace kage
