#pragma once
// A button spins one full turn whenever it is shown, on real time, so a
// slowed game clock does not slow it.
#include "engine/core/behaviour.h"

namespace kage {

class ButtonAnimation : public Behaviour {
 public:
  static constexpr float kSeconds = 2.0f;

  ButtonAnimation();

  void OnEnable() override;
  void OnDisable() override;
  void resetObject();
};

}  // namespace kage
