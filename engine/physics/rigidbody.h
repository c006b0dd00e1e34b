#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

struct BodyState;

enum class ForceMode : int32_t {
  Force = 0,           // continuous: dv = F / m * dt
  Acceleration = 1,    // continuous, mass ignored: dv = F * dt
  Impulse = 2,         // at once: dv = F / m
  VelocityChange = 3,  // at once: dv = F
};

// A simulated body: the compound of the enabled solid colliders on its object
// and below it (down to any nested Rigidbody). Its origin is the object's
// origin. After each step a dynamic body writes its pose to its Transform; a
// kinematic one follows its Transform.
class Rigidbody : public Behaviour {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;  // linear: v /= 1 + drag * dt each step
  float angularDrag = 0.05f;
  bool freezeRotation = false;  // no rotation from contacts or torques

  bool isKinematic() const { return isKinematic_; }
  // Takes effect at the next step: the body is re-added with new flags and mass.
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  // Degrees per second about each world axis.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& degreesPerSecond);

  // The body's pose; position() includes a pending MovePosition.
  Vec3 position() const;
  Quat rotation() const;
  // Teleports: the body and its Transform go there now, velocity kept.
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  // Moves over the next step. A dynamic body gets the move as velocity for that
  // step (so walls stop it); a kinematic one is swept there and pushes others.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // force in the body's own axes.
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

  // Internal: the physics system's record of this body.
  BodyState* state() const { return state_; }

 private:
  friend class PhysicsSystem;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  Vec3 velocity_{0.0f};         // kept while the body is not in a world
  Vec3 angularVelocity_{0.0f};  // radians per second, likewise
  Vec3 force_{0.0f};            // continuous forces and torques for the next step
  Vec3 torque_{0.0f};
  bool hasMove_ = false;
  bool hasMoveRotation_ = false;
  Vec3 movePosition_{0.0f};
  Quat moveRotation_{1, 0, 0, 0};
  BodyState* state_ = nullptr;
};

}  // namespace kage
