#pragma once
// A wave fight: from its first tick it sends the listed guards against the hero
// one at a time, at waits that shrink from 9 s to 3 s, and completes the level
// at the first tick that finds every listed guard dead.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class EnemyAI;

class EnemyWaveController : public Behaviour {
 public:
  // The shortest wait between ticks, in seconds.
  static constexpr int kShortestWait = 3;
  // The sight range an activated guard hunts with.
  static constexpr float kHuntRange = 3.0f;

  EnemyWaveController();

  std::vector<Ref<EnemyAI>> enemies;  // in activation order
  int enemyDiedCounter = 0;           // recounted at every tick
  int enemyActivationTime = 10;       // seconds to the next tick; lowered at each tick

  // Wave levels have no civilians.
  void Start() override;
  // The first tick; the story camera calls it when it gives play back.
  void StartEnemiesTracking();
  Routine ResetEnemyAcitvationTime();

 private:
  void Tick();
  // Counts the dead and activates at most one guard not yet hunting.
  void CountAndActivate();
};

}  // namespace kage
