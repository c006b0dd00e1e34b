#pragma once
// A dialog panel slides in from a random screen edge whenever it is shown,
// and out past a random side on request.
#include "engine/core/behaviour.h"

namespace kage {

class DialogAnimation : public Behaviour {
 public:
  static constexpr float kInSeconds = 2.0f;
  static constexpr float kOutSeconds = 1.25f;

  DialogAnimation();

  void OnEnable() override;
  void OnDisable() override;
  void exitAnimation();
  void hideObject();

 private:
  void playAnimation();
};

}  // namespace kage
