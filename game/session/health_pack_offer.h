#pragma once
// Sits on a wave fight's level: when the hero's health falls to
// `healthFraction` of his full health, the display offers its health pack,
// up to `packs` times a level: a second wind, not a way through every blow.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class HUD;

class HealthPackOffer : public Behaviour {
 public:
  HealthPackOffer();

  void Update() override;

  float healthFraction = 0.35f;
  int packs = 1;

  int offers() const { return offers_; }

 private:
  Ref<HUD> hud_;
  int offers_ = 0;
};

}  // namespace kage
