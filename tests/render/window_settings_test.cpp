// F11 on a live (offscreen) window: the screen mode it picks is the stored
// setting, so the settings panel and the next start show the same.
#include "game/settings/window_settings.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/window.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/scratch_dir.h"
#include "game/settings/game_settings.h"

namespace kage {
namespace {

SDL_Event F11(Uint32 type, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = SDLK_F11;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST(WindowSettings, F11StoresTheScreenModeItPicks) {
  struct Case {
    bool startFullscreen;  // --fullscreen
    int stored;            // the setting at start
    int afterF11, afterTwo;
  };
  // After --fullscreen over a stored "off" the window is full: F11 leaves it.
  const Case cases[] = {{false, 0, 1, 0}, {false, 1, 0, 1}, {true, 0, 0, 1}, {true, 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startFullscreen << " stored " << c.stored);
    test::SessionGuard session;
    test::PrefsDir prefs("window_settings");
    WindowOptions o;
    o.offscreen = true;
    o.width = 64;
    o.height = 48;
    std::string error;
    auto window = Window::Create(o, error);
    ASSERT_NE(window, nullptr) << error;
    GameSettings::Set(Setting::Fullscreen, c.stored);
    WindowSettings settings(window.get(), c.startFullscreen);
    settings.Apply();

    EXPECT_TRUE(window->HandleEvent(F11(SDL_KEYDOWN)));
    EXPECT_TRUE(window->HandleEvent(F11(SDL_KEYDOWN, true))) << "a held key toggles once";
    EXPECT_TRUE(window->HandleEvent(F11(SDL_KEYUP)));
    settings.Apply();
    EXPECT_EQ(GameSettings::Get(Setting::Fullscreen), c.afterF11);
    EXPECT_EQ(prefs.Stored("settings.fullscreen", c.stored), c.afterF11) << "what the next start reads";

    window->HandleEvent(F11(SDL_KEYDOWN));
    settings.Apply();
    EXPECT_EQ(GameSettings::Get(Setting::Fullscreen), c.afterTwo);
    EXPECT_EQ(prefs.Stored("settings.fullscreen"), c.afterTwo);
    EXPECT_FALSE(GameSettings::dirty());
  }
}

}  // namespace
}  // namespace kage
