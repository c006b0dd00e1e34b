#pragma once
// A goal ring: when the hero walks in, it judges the level by its index and
// the session's kill counters and moves the game state on, or reveals the
// next ring of a chain.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class GameObject;
class SoundManager;
class Transform;

class Ring : public Behaviour {
 public:
  Ring();

  // Next ring of a chain, hidden until this one is reached (levels 4 and 8).
  Ref<GameObject> nextRing;
  // Objects tagged "Enemy" in the scene; counted the first time a rule needs it.
  int totalEnemies = -1;

  // Called by the hero's trigger handler; player is not used by the rules.
  void checkNextState(Transform* player, SoundManager* pSoundManager);

  // Ending of a level that plays the ring's own finale: 2 s, stop the first
  // child's animation, show the third child, 13 s, level completed.
  Routine setLevelCompleteState();
  // Starts setLevelCompleteState (scenes and the automation driver reach it by name).
  void StartLevelCompleteState();

 private:
  int RemainingEnemies();
};

}  // namespace kage
