#pragma once
// An object that goes away a fixed time (game time) after it is shown.
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

namespace kage {

class DisableMe : public Behaviour {
 public:
  DisableMe();

  bool destroy = true;  // else only deactivated
  float time = 2.0f;

  void OnEnable() override;

 private:
  Routine DisableLater();
};

}  // namespace kage
