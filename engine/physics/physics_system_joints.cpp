// Joint constraints: built while both bodies are in the Bullet world, dropped
// before either leaves it (switched off, rebuilt, made kinematic), and built
// again once they are back.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace kage {
namespace {

bool BodyLive(const BodyState* b, const PhysicsSystem* system) { return b && b->system == system && b->entry.inWorld; }

float Rad(float degrees) { return degrees * math::kDeg2Rad; }

}  // namespace

void PhysicsSystem::AddJoint(CharacterJoint& j) {
  if (j.state_) return;
  auto s = std::make_unique<JointState>();
  s->system = this;
  s->joint = &j;
  j.state_ = s.get();
  joints_.push_back(std::move(s));
  jointsDirty_ = true;
}

void PhysicsSystem::RemoveJoint(CharacterJoint& j) {
  JointState* s = j.state_;
  if (!s) return;
  Disconnect(*s);
  j.state_ = nullptr;
  std::erase_if(joints_, [&](const auto& p) { return p.get() == s; });
}

size_t PhysicsSystem::ConstraintCount() const { return static_cast<size_t>(world_->getNumConstraints()); }

void PhysicsSystem::SyncJoints() {
  // Nothing live and nothing new: dormant joints cost nothing here.
  if (!jointsDirty_ && liveJoints_ == 0) return;
  const bool connectNew = jointsDirty_;
  jointsDirty_ = false;
  for (auto& jp : joints_) {
    JointState& j = *jp;
    if (!j.constraint) {
      if (connectNew) Connect(j);
      continue;
    }
    const CharacterJoint& cj = *j.joint;
    const Rigidbody* other = cj.connectedBody.Get();
    if (cj.RestStale() || (other ? other->state() : nullptr) != j.connected || cj.enableCollision != j.collide) {
      Disconnect(j);
      Connect(j);
    } else if (cj.twistLowLimit != j.twistLow || cj.twistHighLimit != j.twistHigh || cj.swingLimit != j.swing1 ||
               cj.swing2Limit != j.swing2) {
      ApplyLimits(j);
    }
  }
}

bool PhysicsSystem::Connect(JointState& j) {
  CharacterJoint& cj = *j.joint;
  // Cheap for joints still waiting for their bodies: every body that enters the world asks them.
  Rigidbody* own = j.own.Get();
  if (!own || own->IsMarkedForDestroy()) {
    j.own = own = cj.GetComponent<Rigidbody>();
    if (!own) return false;
  }
  BodyState* b = own->state();
  if (!BodyLive(b, this)) return false;
  BodyState* c = nullptr;
  if (Rigidbody* other = cj.connectedBody.Get()) {
    c = other->state();
    if (other == own || !BodyLive(c, this)) return false;
  }
  if (b->kinematic && (!c || c->kinematic)) return false;  // nothing for the solver to move
  if (cj.RestStale()) cj.CaptureRestPose();

  // Frames in Bullet's body frames, which sit at each body's offset from its object.
  const Vec3 ownScale = WorldPose(*own->transform()).scale;
  const btTransform frameB = b->offset.inverse() * ToBt(ownScale * cj.anchor, cj.FrameRotation());
  btTransform frameA = ToBt(cj.restPosition_, cj.restRotation_);
  if (c) {
    const Vec3 scale = WorldPose(*c->rb->transform()).scale;
    frameA = c->offset.inverse() * ToBt(scale * cj.restPosition_, cj.restRotation_);
  }
  btRigidBody& bodyA = c ? *c->body : btTypedConstraint::getFixedBody();
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, *b->body, frameA, frameB, RO_XYZ);
  j.constraint->setLinearLowerLimit(btVector3(0, 0, 0));
  j.constraint->setLinearUpperLimit(btVector3(0, 0, 0));
  // The anchor is a hard promise: close most of any drift in one step.
  for (int axis = 0; axis < 3; ++axis) j.constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
  j.constraint->setUserConstraintPtr(&j);
  j.body = b;
  j.connected = c;
  ApplyLimits(j);
  j.collide = cj.enableCollision;
  world_->addConstraint(j.constraint.get(), !j.collide);
  ++b->joints;
  if (c) ++c->joints;
  ++liveJoints_;
  if (c && !j.collide) {
    // A pair found before the joint would keep its contacts; drop it.
    btBroadphaseProxy* pa = c->body->getBroadphaseHandle();
    btBroadphaseProxy* pb = b->body->getBroadphaseHandle();
    if (pa && pb) broadphase_->getOverlappingPairCache()->removeOverlappingPair(pa, pb, dispatcher_.get());
  }
  if (!b->kinematic) b->body->activate(true);
  if (c && !c->kinematic) c->body->activate(true);
  return true;
}

void PhysicsSystem::ApplyLimits(JointState& j) {
  const CharacterJoint& cj = *j.joint;
  j.twistLow = cj.twistLowLimit;
  j.twistHigh = cj.twistHighLimit;
  j.swing1 = cj.swingLimit;
  j.swing2 = cj.swing2Limit;
  const float low = std::clamp(std::min(j.twistLow, j.twistHigh), -180.0f, 180.0f);
  const float high = std::clamp(std::max(j.twistLow, j.twistHigh), -180.0f, 180.0f);
  // X twists; the frame's Z is the first swing axis, Y the second (Bullet's middle
  // Euler angle, which must stay inside +-90). Bullet counts these angles the
  // other way round from ours, hence the reversed setters.
  const float swing1 = Rad(std::clamp(j.swing1, 0.0f, 180.0f));
  const float swing2 = Rad(std::clamp(j.swing2, 0.0f, 85.0f));
  j.constraint->setAngularLowerLimitReversed(btVector3(Rad(low), -swing2, -swing1));
  j.constraint->setAngularUpperLimitReversed(btVector3(Rad(high), swing2, swing1));
}

void PhysicsSystem::Disconnect(JointState& j) {
  if (!j.constraint) return;
  world_->removeConstraint(j.constraint.get());
  --j.body->joints;
  if (j.connected) --j.connected->joints;
  --liveJoints_;
  // A body left hanging must not sleep where the joint held it.
  for (BodyState* b : {j.body, j.connected})
    if (b && b->entry.inWorld && !b->kinematic) b->body->activate(true);
  j.constraint.reset();
  j.body = j.connected = nullptr;
}

void PhysicsSystem::DisconnectBody(BodyState& b) {
  for (auto& j : joints_) {
    if (!b.joints) return;
    if (j->constraint && (j->body == &b || j->connected == &b)) Disconnect(*j);
  }
}

}  // namespace kage
