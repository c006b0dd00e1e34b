#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace kage {

class Rigidbody;
struct JointState;

// A ball joint with limits between the Rigidbody on this object and
// connectedBody (null: a fixed point in the world), for ragdoll bones.
//
// The joint frame sits at `anchor` with its twist axis along `axis` and its
// first swing axis along `swingAxis` (both in this object's frame). Twist is
// rotation about the twist axis, limited to twistLowLimit..twistHighLimit; the
// twist axis itself may tilt by up to swingLimit either way about the swing
// axis and by swing2Limit about the third axis (below 90). A hinge such as a
// knee is a twist range with small swing limits. Angles are degrees.
//
// The rest pose (zero twist and swing) is the two objects' relative pose when
// the joint wakes, so a template's joints take the template's pose. The joint
// holds only while both bodies are switched on and at least one is dynamic;
// it follows bodies as they are switched, rebuilt or made kinematic, and costs
// nothing while its bodies are off. Limits and enableCollision changes apply
// at the next step; anchor, axis or connectedBody changes take the pose of
// that moment as the new rest pose.
class CharacterJoint : public Behaviour {
 public:
  CharacterJoint();
  ~CharacterJoint() override;

  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0.0f};
  Vec3 axis{1.0f, 0.0f, 0.0f};
  Vec3 swingAxis{0.0f, 1.0f, 0.0f};
  float twistLowLimit = -20.0f;
  float twistHighLimit = 70.0f;
  float swingLimit = 40.0f;      // about swingAxis
  float swing2Limit = 40.0f;     // about axis x swingAxis
  bool enableCollision = false;  // false: the two bodies pass through each other

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Whether the joint holds its bodies in the physics world right now.
  bool IsConnected() const;
  // The anchor in the connected object's frame (the world's when there is
  // none), as it was at the rest pose.
  Vec3 connectedAnchor() const { return restPosition_; }
  // Makes the current relative pose the rest pose.
  void CaptureRestPose();

  // Internal: the physics system's record of this joint.
  JointState* state() const { return state_; }

 private:
  friend class PhysicsSystem;
  // The rest pose no longer matches the fields it was taken from.
  bool RestStale() const;
  // The joint frame in this object's frame.
  Quat FrameRotation() const;

  bool hasRest_ = false;
  Vec3 restPosition_{0.0f};        // joint origin in the connected object's frame
  Quat restRotation_{1, 0, 0, 0};  // joint frame relative to the connected object
  Ref<Rigidbody> restFor_;
  bool restForWorld_ = false;
  Vec3 restAnchor_{0.0f};
  Vec3 restAxis_{0.0f};
  Vec3 restSwingAxis_{0.0f};
  JointState* state_ = nullptr;
};

}  // namespace kage
