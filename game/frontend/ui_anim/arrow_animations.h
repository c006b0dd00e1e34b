#pragma once
// The children of an object light up one after another, in a loop: each
// stays shown for delayFactor seconds of game time.
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

namespace kage {

class ArrowAnimations : public Behaviour {
 public:
  ArrowAnimations();

  float delayFactor = 0.2f;
  int currentIndex = -1;

  void OnEnable() override;

 private:
  Routine Blink();
  void LightNext();
};

}  // namespace kage
