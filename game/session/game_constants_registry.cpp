// Class-level session fields, reachable by the automation driver and the world hash.
#include "engine/core/type_registry.h"
#include "game/session/game_constants.h"

namespace kage {

KAGE_REGISTER(GameConstants, void) {
  using G = GameConstants;
  t.Static("isLevelSelectionMenu", &G::isLevelSelectionMenu)
      .Static("isDungeonModeActivated", &G::isDungeonModeActivated)
      .Static("currentDungeonLevel", &G::currentDungeonLevel)
      .Static("isShieldVisible", &G::isShieldVisible)
      .Static("isGamePlayVisited", &G::isGamePlayVisited)
      .Static("currentLevel", &G::currentLevel)
      .Static("unlockedLevel", &G::unlockedLevel)
      .Static("EnemyDiedCounter", &G::EnemyDiedCounter)
      .Static("EnemyDiedByArrowCounter", &G::EnemyDiedByArrowCounter)
      .Static("EnemyDiedBySurrikenCounter", &G::EnemyDiedBySurrikenCounter)
      .Static("currentScene", &G::currentScene)
      .Static("currentGameState", &G::currentGameState);
}

}  // namespace kage
