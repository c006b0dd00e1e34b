#pragma once
// Sits beside each of a guard's hit zones. The zones are triggers on their
// own bodies under the guard's bones, so the physics tells the zone's object,
// not the guard's, what they touch: this relays those touches to the guard.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class EnemyAI;
class PlayerWeapon;

class GuardHitZone : public Behaviour {
 public:
  GuardHitZone();

  // When empty: the guard above, the zone on this object.
  Ref<EnemyAI> guard;
  Ref<PlayerWeapon> zone;

  void OnTriggerEnter(Collider& other) override;
  // A zone already touching the hero when the attack begins still lands it.
  void OnTriggerStay(Collider& other) override;
};

}  // namespace kage
