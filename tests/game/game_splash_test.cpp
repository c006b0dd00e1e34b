// The start scene as shipped: headless the splash video ends at once, and a
// moment later the scene the session names opens, with the services booted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/frontend/game_boot.h"
#include "game/frontend/game_splash.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

class GameSplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager& sm = world.world().sceneManager();
    sm.SetBuildList(GameBuildList());
    sm.RegisterScene("Splash", [this](const std::string& n, int i, std::string& error) {
      auto scene = SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/Splash.json", n, i, error);
      // Runs at each load, not at registration, so a test must set videoName before LoadSceneNow
      // and keep the string alive until then. Null keeps the name from the scene file; a failed
      // load passes through as null.
      if (scene && videoName) scene->FindByPath("/Boot")->GetComponent<GameSplash>()->videoName = *videoName;
      return scene;
    });
    for (const char* name : {"MainMenu", "GamePlay"})
      sm.RegisterScene(name, [](const std::string& n, int i, std::string&) { return std::make_unique<Scene>(n, i); });
  }
  std::string Active() { return world.world().sceneManager().activeScene()->name(); }
  bool HaveSoundManager() {
    bool found = false;
    world.world().sceneManager().persistentScene()->ForEach([&](GameObject& o) {
      // Keeps a match once made, and the callback then returns false as there is nothing left to
      // look for.
      found = found || o.tag == "SoundManager";
      return !found;
    });
    return found;
  }

  test::SessionGuard session_;
  test::TestWorld world;
  const std::string* videoName = nullptr;
};

TEST_F(GameSplashTest, OpensTheSceneTheSessionNamesAMomentAfterTheVideo) {
  struct Case {
    const char* next;
    std::string video;
  };
  for (const Case& c : {Case{"MainMenu", "Brume.mp4"}, Case{"GamePlay", "Brume.mp4"}, Case{"MainMenu", ""}}) {
    SCOPED_TRACE(std::string(c.next) + " after \"" + c.video + "\"");
    // Set before the splash loads, since this is where it learns which scene to open.
    GameConstants::currentScene = c.next;
    videoName = &c.video;
    ASSERT_TRUE(world.world().sceneManager().LoadSceneNow("Splash"));
    world.Step();
    EXPECT_EQ(Active(), "Splash") << "it waits a moment before the switch";
    world.Step(2);
    EXPECT_EQ(Active(), c.next);
    EXPECT_TRUE(HaveSoundManager()) << "the services boot on the start scene";
  }
}

}  // namespace
}  // namespace kage
