/*
 * Passes game code's reads and writes of a body to Bullet. While state_ is set the body lives in a
 * PhysicsSystem: velocity setters write both the component and the live body, and velocity getters
 * read the live one. Enabling adds the body and disabling removes it. Continuous forces and
 * MovePosition or MoveRotation targets are just stored here as work for the next step.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"

namespace kage {

Rigidbody::Rigidbody() { SetHooks(kHookNone); }

Rigidbody::~Rigidbody() {
  // The system is reached through state_ rather than Current(), so the body leaves the world it
  // was actually added to.
  if (state_) state_->system->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Current()) system->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (state_) state_->system->RemoveBody(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (state_) state_->system->MarkBodyDirty(*this);
}

void Rigidbody::SetUseGravity(bool use) { useGravity_ = use; }

Vec3 Rigidbody::velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  if (!state_) return;
  state_->body->setLinearVelocity(ToBt(v));
  // Bullet does not wake a sleeping body when its velocity is set, so a nonzero velocity needs an
  // explicit wake. Zero lets a sleeper sleep on.
  if (v != Vec3(0.0f)) state_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  // Both sources hold radians per second, so one conversion at the end serves either.
  return (state_ ? FromBt(state_->body->getAngularVelocity()) : angularVelocity_) * math::kRad2Deg;
}

void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  angularVelocity_ = degreesPerSecond * math::kDeg2Rad;
  if (!state_) return;
  state_->body->setAngularVelocity(ToBt(angularVelocity_));
  if (angularVelocity_ != Vec3(0.0f)) state_->body->activate(true);
}

Vec3 Rigidbody::position() const { return hasMove_ ? movePosition_ : transform()->position(); }

Quat Rigidbody::rotation() const { return hasMoveRotation_ ? moveRotation_ : transform()->rotation(); }

void Rigidbody::SetPosition(const Vec3& p) {
  // A teleport cancels a pending MovePosition, which would otherwise still show in position(). A
  // pending MoveRotation is kept.
  hasMove_ = false;
  transform()->SetPosition(p);
  if (state_) state_->system->Teleport(*this);
}

void Rigidbody::SetRotation(const Quat& q) {
  hasMoveRotation_ = false;
  transform()->SetRotation(q);
  if (state_) state_->system->Teleport(*this);
}

void Rigidbody::MovePosition(const Vec3& p) {
  hasMove_ = true;
  movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
  hasMoveRotation_ = true;
  moveRotation_ = glm::normalize(q);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  // The floor keeps the division below finite: with mass 0, an impulse of 1 changes the velocity
  // by 10000.
  const float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      // Scaled to a force so that both continuous modes share one sum: acceleration 3 on mass 2
      // adds 6.
      force_ += force * m;
      break;
    case ForceMode::Impulse:
      // Starts from the live velocity, so several impulses before a step add up, and SetVelocity
      // wakes the body.
      SetVelocity(velocity() + force / m);
      break;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + force);
      break;
  }
}

// rotation() includes a pending MoveRotation, so the force follows the target orientation.
void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
      torque_ += torque;
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      if (state_) {
        state_->body->applyTorqueImpulse(ToBt(torque));
        state_->body->activate(true);
      }
      break;
  }
}

// Kinematic bodies and bodies outside a world report false.
bool Rigidbody::IsSleeping() const { return state_ && !isKinematic_ && !state_->body->isActive(); }

void Rigidbody::WakeUp() {
  if (state_) state_->body->activate(true);
}

KAGE_REGISTER(Rigidbody, Behaviour) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("drag", &Rigidbody::drag);
  t.Field("angularDrag", &Rigidbody::angularDrag);
  t.Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
  t.Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetKinematic);
  t.Field("freezeRotation", &Rigidbody::freezeRotation);
  t.Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity);
  t.Method("WakeUp", &Rigidbody::WakeUp);
}

}  // namespace kage
