#include "game/frontend/level_loader.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_system.h"
#include "game/session/game_constants.h"

namespace kage {

LevelLoader::LevelLoader() { SetHooks(kHookNone); }

// A challenge runs with currentLevel 0 for the level texts; its ground is its own arena.
int LevelLoader::LevelChild() {
  if (GameConstants::isDungeonModeActivated) return kChallengeChildren + GameConstants::currentDungeonLevel;
  return GameConstants::currentLevel;
}

void LevelLoader::Awake() {
  Transform* self = transform();
  const int i = LevelChild();
  Transform* level = self->GetChild(i);
  if (level) {
    level->SetParent(self->parent(), true);
  } else {
    Log::Error("LevelLoader: no level {} under \"{}\" ({} levels); no level objects kept", i, gameObject()->name,
               self->childCount());
  }

  Transform* start = playerPositionForEachLevel ? playerPositionForEachLevel->GetChild(i) : nullptr;
  if (start) {
    if (currentPlayerCam) currentPlayerCam->SetLocalRotation(start->localRotation());
    if (currentPlayer) currentPlayer->SetLocalPosition(start->localPosition());
  } else {
    Log::Error("LevelLoader: no start placement for level {}; the hero stays where he is", i);
  }

  // The other levels go with it; objects marked for destroying never wake.
  Destroy(gameObject());
  // Woken last: the level's behaviours see the hero already at the start.
  if (!level) return;
  level->gameObject()->SetActive(true);
  BuildNavigation(*level);
}

void LevelLoader::BuildNavigation(Transform& level) {
  // Guards walk the level's own static geometry; the other levels are gone by now.
  NavigationSystem* nav = NavigationSystem::Current();
  if (!nav) return;
  std::string error;
  if (!nav->BuildNavMesh(*gameObject()->scene(), &level, {}, &error))
    Log::Error("LevelLoader: no navigation mesh for \"{}\": {}", level.gameObject()->name, error);
}

KAGE_REGISTER(LevelLoader, Behaviour) {
  t.Order(-1000)
      .Field("currentPlayer", &LevelLoader::currentPlayer)
      .Field("currentPlayerCam", &LevelLoader::currentPlayerCam)
      .Field("playerPositionForEachLevel", &LevelLoader::playerPositionForEachLevel);
}

}  // namespace kage
