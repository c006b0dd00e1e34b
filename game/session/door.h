#pragma once
// The prisoners' cell door: the hero opens it by walking in, if it has its key.
#include "engine/core/behaviour.h"

namespace kage {

class SoundManager;

class Door : public Behaviour {
 public:
  Door();

  // Set in the scene: the door can be opened. Nothing in the game changes it.
  bool isKeyExist = false;
  // The door is open; the prisoners read it to escape.
  bool isGateOpen = false;

  // Called by the hero's trigger handler.
  void OpenDoor(SoundManager* pSoundManager);
};

}  // namespace kage
