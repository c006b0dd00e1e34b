#include "game/frontend/game_splash.h"

#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/video_playback.h"
#include "game/session/game_constants.h"
#include "game/settings/game_settings.h"

namespace kage {

GameSplash::GameSplash() { SetHooks(kHookNone); }

void GameSplash::Start() { StartCoroutine(PlayThenOpen()); }

Routine GameSplash::PlayThenOpen() {
  // Headless, or with no video, this returns at once.
  // Its sound is an effect, under the player's effects volume.
  if (!videoName.empty() &&
      VideoPlayback::PlayFullScreen(videoName, {}, GameSettings::Gain(Setting::EffectsVolume)))
    co_await WaitUntil{[] { return !VideoPlayback::IsPlaying(); }};
  co_await showSplash();
}

Routine GameSplash::showSplash() {
  co_await WaitForSeconds{0.01f};
  World::Current()->sceneManager().LoadScene(GameConstants::currentScene);
}

KAGE_REGISTER(GameSplash, Behaviour) { t.Field("videoName", &GameSplash::videoName); }

}  // namespace kage
