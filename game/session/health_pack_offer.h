#pragma once
// Sits on a wave fight's level: the first time the hero's health falls to
// `healthFraction` of his full health, the display offers its health pack.
// Once a level: the pack is a second wind, not a way through every blow.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class HUD;

class HealthPackOffer : public Behaviour {
 public:
  HealthPackOffer();

  void Update() override;

  float healthFraction = 0.35f;

  bool offered() const { return offered_; }

 private:
  Ref<HUD> hud_;
  bool offered_ = false;
};

}  // namespace kage
