// Every session field, reachable by the automation driver and the world hash.
// Constants read only; the text tables and address settings can be rewritten
// like any other class field (an address is still checked where it is opened).
#include "engine/core/type_registry.h"
#include "game/session/game_constants.h"

namespace kage {

KAGE_REGISTER(GameConstants, void) {
  using G = GameConstants;
  t.Constant("MAIN_SCREEN", &G::MAIN_SCREEN)
      .Constant("GAMEPLAY_SCREEN", &G::GAMEPLAY_SCREEN)
      .Constant("LOADING_SCREEN", &G::LOADING_SCREEN)
      .Constant("Total_Levels_In_Game", &G::Total_Levels_In_Game)
      .Constant("Shield_Time", &G::Shield_Time)
      .Constant("kUnlockedLevelKey", &G::kUnlockedLevelKey)
      .Constant("kRateUsKey", &G::kRateUsKey)
      .Constant("kStoreUrlPrefix", &G::kStoreUrlPrefix)
      .Static("Game_PrivacyPolicy_URL", &G::Game_PrivacyPolicy_URL)
      .Static("Game_Package_Name", &G::Game_Package_Name)
      .Static("More_Game_URL", &G::More_Game_URL)
      .Static("Rate_Us_URL", &G::Rate_Us_URL)
      .Static("isLevelSelectionMenu", &G::isLevelSelectionMenu)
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
      .Static("currentGameState", &G::currentGameState)
      .Static("dungeonTxts", &G::dungeonTxts)
      .Static("objectiveTexts", &G::objectiveTexts)
      .Static("cutSceneTexts", &G::cutSceneTexts)
      .Static("cutSceneDungeonTexts", &G::cutSceneDungeonTexts);
}

}  // namespace kage
