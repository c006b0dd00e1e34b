#pragma once
// A button's way straight to a scene of the build list, skipping "Loading".
#include "engine/core/behaviour.h"

namespace kage {

class HUB : public Behaviour {
 public:
  HUB();
  void LoadScene(int id);
};

}  // namespace kage
