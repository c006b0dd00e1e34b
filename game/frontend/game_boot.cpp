#include "game/frontend/game_boot.h"

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/key_value_store.h"
#include "game/ads/ads_manager.h"
#include "game/settings/game_settings.h"

namespace kage {

// RenderDemo is the engine's showcase (kage --scene RenderDemo) and Training the
// training yard (kage --scene Training); the game never opens either.
std::vector<std::string> GameBuildList() { return {"Splash", "MainMenu", "Loading", "GamePlay", "RenderDemo", "Training"}; }

namespace {
// One object of the services, moved at once to the persistent scene, so a
// scene opened in this same frame cannot take it along.
void CreatePersistent(const char* templatePath, const char* what) {
  std::string error;
  auto tmpl = Assets::Load<Template>(templatePath, &error);
  if (!tmpl) {
    Log::Error("{} not created: {}", what, error);
    return;
  }
  DontDestroyOnLoad(Instantiate(*tmpl));
}
}  // namespace

void BootServices() {
  World* w = World::Current();
  if (!w) return;
  // Look in the persistent scene only: a second manager must never be made.
  bool haveSound = false;
  w->sceneManager().persistentScene()->ForEach([&](GameObject& o) {
    haveSound = haveSound || o.tag == "SoundManager";
    return !haveSound;
  });
  if (!haveSound) {
    // The player's settings first: the sound manager applies them as it starts.
    GameSettings::Load(KeyValueStore::Default());
    CreatePersistent("templates/sound_manager.json", "sound manager");
  }
  if (!AdsManager::Instance()) CreatePersistent("templates/ads_manager.json", "ad scheduler");
}

void GameBoot::Awake() {
  BootServices();
  if (!nextScene.empty()) World::Current()->sceneManager().LoadScene(nextScene);
}

KAGE_REGISTER(GameBoot, Behaviour) { t.Order(-1000).Field("nextScene", &GameBoot::nextScene); }

}  // namespace kage
