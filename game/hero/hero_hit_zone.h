#pragma once
// Sits beside each of the hero's hit zones. The zones are triggers on his
// bones, and the physics tells a trigger's own object of what it touches, not
// the hero's: this relays those touches to him.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class HeroCtrl;
class PlayerWeapon;

class HeroHitZone : public Behaviour {
 public:
  HeroHitZone();

  Ref<HeroCtrl> hero;
  Ref<PlayerWeapon> zone;

  void OnTriggerEnter(Collider& other) override;
  // A zone that was already touching when the swing began still lands its blow.
  void OnTriggerStay(Collider& other) override;
};

}  // namespace kage
