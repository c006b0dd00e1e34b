#include "game/npc/enemy_wave_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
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
  // Only play counts: a pause or a panel holds the wave as it holds its
  // guards, or a player back from a pause met the whole wave at once.
  const float wait = static_cast<float>(enemyActivationTime);
  for (float waited = 0.0f; waited < wait;) {
    co_await NextFrame{};
    if (GameConstants::currentGameState == GameState::GamePlay) waited += Time::deltaTime;
  }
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
