#pragma once
// Sets the level scene up for the level in play: the scene holds every level
// under this object (child i is level i) and keeps only the current one.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class Transform;

class LevelLoader : public Behaviour {
 public:
  LevelLoader();

  Ref<Transform> currentPlayer;               // the hero
  Ref<Transform> currentPlayerCam;            // the hero's camera rig
  Ref<Transform> playerPositionForEachLevel;  // child i: start placement of level i

  // Runs before every other behaviour of the scene (execution order -1000).
  void Awake() override;

 private:
  void BuildNavigation(Transform& level);
};

}  // namespace kage
