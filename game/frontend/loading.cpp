#include "game/frontend/loading.h"

#include <memory>

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/ads/ads_manager.h"
#include "game/session/game_constants.h"

namespace kage {

Loading::Loading() { SetHooks(kHookNone); }

void Loading::Start() {
  RequestInterstitial();
  StartCoroutine(LevelCoroutine(GameConstants::currentScene));
  Assets::UnloadUnused();
}

void Loading::RequestInterstitial() {
  if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitialAdsInCounter();
}

void Loading::SetIndicator(bool shown) {
  if (mStart) mStart->gameObject()->SetActive(shown);
}

Routine Loading::LevelCoroutine(std::string levelName) {
  std::shared_ptr<AsyncOperation> op = World::Current()->sceneManager().LoadSceneAsync(levelName);
  while (!op->isDone) {
    SetIndicator(false);
    co_await delay;
    SetIndicator(true);
    co_await NextFrame{};
  }
  // A scene that failed to build would leave the player on this screen for
  // good; the main menu is the way out (unless it is the menu that failed).
  if (!op->error.empty() && levelName != GameConstants::MAIN_SCREEN) {
    Log::Error("Loading: \"{}\" did not load; opening \"{}\"", levelName, GameConstants::MAIN_SCREEN);
    GameConstants::currentScene = GameConstants::MAIN_SCREEN;
    World::Current()->sceneManager().LoadScene(GameConstants::MAIN_SCREEN);
  }
}

KAGE_REGISTER(Loading, Behaviour) { t.Field("mStart", &Loading::mStart).ReadOnly("delay", &Loading::delaySeconds); }

}  // namespace kage
