#include "game/frontend/game_boot.h"

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/key_value_store.h"
#include "game/settings/game_settings.h"

namespace kage {

// RenderDemo is the engine's showcase (kage --scene RenderDemo) and Training the
// training yard (kage --scene Training); the game never opens either.
std::vector<std::string> GameBuildList() { return {"Splash", "MainMenu", "Loading", "GamePlay", "RenderDemo", "Training"}; }

void BootServices() {
  World* w = World::Current();
  if (!w) return;
  // Look in the persistent scene only: a second manager must never be made.
  bool haveSound = false;
  w->sceneManager().persistentScene()->ForEach([&](GameObject& o) {
    haveSound = haveSound || o.tag == "SoundManager";
    return !haveSound;
  });
  if (haveSound) return;
  GameSettings::Load(KeyValueStore::Default());
  std::string error;
  auto tmpl = Assets::Load<Template>("templates/sound_manager.json", &error);
  if (!tmpl) {
    Log::Error("sound manager not created: {}", error);
    return;
  }
  GameObject* sm = Instantiate(*tmpl);
  // Moved at once, so a scene opened in this same frame cannot take it along.
  DontDestroyOnLoad(sm);
}

void GameBoot::Awake() {
  BootServices();
  if (!nextScene.empty()) World::Current()->sceneManager().LoadScene(nextScene);
}

KAGE_REGISTER(GameBoot, Behaviour) { t.Order(-1000).Field("nextScene", &GameBoot::nextScene); }

}  // namespace kage
