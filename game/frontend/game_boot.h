#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace kage {

// The scenes in build order; index 0 is the start scene.
std::vector<std::string> GameBuildList();

// Creates the services that outlive scene changes (the sound manager and the
// ad scheduler), once per process however often it is called.
void BootServices();

// On the start scene: boots the services, then opens the main menu.
class GameBoot : public Behaviour {
 public:
  std::string nextScene = "MainMenu";
  void Awake() override;
};

}  // namespace kage
