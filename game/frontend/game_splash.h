#pragma once
// The start scene: boots nothing itself (GameBoot does), plays the splash
// video full screen, then opens the scene the session names.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

namespace kage {

class GameSplash : public Behaviour {
 public:
  GameSplash();

  std::string videoName = "Brume.mp4";

  void Start() override;
  Routine showSplash();

 private:
  Routine PlayThenOpen();
};

}  // namespace kage
