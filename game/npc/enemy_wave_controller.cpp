#include "game/npc/enemy_wave_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/npc/enemy_ai.h"
#include "game/session/game_constants.h"

namespace kage {

EnemyWaveController::EnemyWaveController() { SetHooks(kHookNone); }

void EnemyWaveController::Start() {
  if (GameObject* civilians = GameObject::Find("Civillions")) Destroy(civilians);
}

void EnemyWaveController::StartEnemiesTracking() { Tick(); }

Routine EnemyWaveController::ResetEnemyAcitvationTime() {
  co_await WaitForSeconds{static_cast<float>(enemyActivationTime)};
  Tick();
}

void EnemyWaveController::CountAndActivate() {
  enemyDiedCounter = 0;
  bool activated = false;
  for (const Ref<EnemyAI>& ref : enemies) {
    EnemyAI* guard = ref.Get();
    // A guard removed from the scene can never be killed: it counts as dead,
    // or the wave could never end.
    if (!guard || guard->isDied) {
      ++enemyDiedCounter;
      continue;
    }
    if (activated || guard->isAlwaysTracking) continue;
    guard->isAlwaysTracking = true;
    guard->isAlwaysFollowAfterTracking = true;
    guard->rangeDistance = kHuntRange;
    activated = true;
  }
}

void EnemyWaveController::Tick() {
  CountAndActivate();
  if (enemyActivationTime > kShortestWait) --enemyActivationTime;
  if (enemyDiedCounter < static_cast<int>(enemies.size())) {
    StartCoroutine(ResetEnemyAcitvationTime());
    return;
  }
  // A level already lost stays lost: a wave that empties after the hero's
  // death must not turn the failure into a success.
  if (GameConstants::currentGameState != GameState::LevelFailed)
    GameConstants::currentGameState = GameState::LevelCompleted;
}

KAGE_REGISTER(EnemyWaveController, Behaviour) {
  using W = EnemyWaveController;
  t.Field("enemies", &W::enemies)
      .Field("enemyDiedCounter", &W::enemyDiedCounter)
      .Field("enemyActivationTime", &W::enemyActivationTime)
      .Method("StartEnemiesTracking", &W::StartEnemiesTracking);
}

}  // namespace kage
