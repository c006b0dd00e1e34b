#pragma once
// Sets the level scene up for the level in play: the scene holds every level
// under this object (child i is story level i, child kChallengeChildren + d
// the arena of challenge d) and keeps only the current one.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class Transform;

class LevelLoader : public Behaviour {
 public:
  // Story levels 0 to 9 come first; the challenges' arenas follow them.
  static constexpr int kChallengeChildren = 10;

  LevelLoader();

  // The child (of this object and of the start placements) in play.
  static int LevelChild();

  Ref<Transform> currentPlayer;               // the hero
  Ref<Transform> currentPlayerCam;            // the hero's camera rig
  Ref<Transform> playerPositionForEachLevel;  // child i: start placement of level child i

  // Runs before every other behaviour of the scene (execution order -1000).
  void Awake() override;

 private:
  void BuildNavigation(Transform& level);
};

}  // namespace kage
