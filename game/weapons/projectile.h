#pragma once
// A flying arrow or shuriken: drives itself along its own axis every physics
// step until it hits something after its release time, shows an arrow's
// travelling view for a moment, and removes itself when its lifetime is over.
// Guards and straw targets that take its blow remove it earlier.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace kage {

class Rigidbody;

class DestoryWeapon : public Behaviour {
 public:
  static constexpr float kDriveForce = 150.0f;
  // Arrows and shurikens fly on their own layer, which passes through every
  // skeleton's bones (their dormant ragdoll bodies) and the hero: a guard
  // takes the blow on his body, and a shot never catches on the bow hand.
  static constexpr int kLayer = 13;

  // The way it flies in its own axes: a shuriken flat along -X, an arrow along +Z.
  static Vec3 FlightAxis(bool surriken) { return surriken ? Vec3(-1.0f, 0.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f); }

  DestoryWeapon();

  float DestroyTime = 10.0f;   // lifetime, seconds from creation
  float releaseTime = 0.2f;    // contacts before this do not stop the drive
  bool isReleased = false;
  bool isCollide = false;      // hit something after release: the drive is off for good
  bool isSurriken = false;
  Vec3 moveDirection{0.0f};    // drive direction in the projectile's own axes
  WaitForSeconds camDelay{1.0f};

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  Routine SetWeaponRelease();
  Routine showInnerCamera();
  Routine DestoryWeaponOnTimeComplete();

  Ref<Rigidbody> body;
};

}  // namespace kage
