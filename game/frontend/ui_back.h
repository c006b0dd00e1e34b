#pragma once
// A button's way back to the start scene (build index 0).
#include "engine/core/behaviour.h"

namespace kage {

class UI_Back : public Behaviour {
 public:
  UI_Back();
  void LoadHUB();
};

}  // namespace kage
