#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/scene.h"
#include "fixtures/test_world.h"
#include "game/frontend/loading.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

// The shipped loading screen, opened over code-built target scenes. The
// target's builder waits for the test, so the loading frames are counted
// exactly; loads go at the thread's pace, as in a live window, unless a test
// asks for deterministic ones.
struct LoadingScreen {
  test::TestWorld world;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool isReleased = false;

  LoadingScreen() {
    GameConstants::ResetForTests();
    SceneManager& sm = world.world().sceneManager();
    sm.SetDeterministicLoads(false);
    sm.RegisterScene("Loading", [](const std::string& n, int i, std::string& error) {
      return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/Loading.json", n, i, error);
    });
    for (const char* name : {"Target", "MainMenu"}) {
      sm.RegisterScene(name, [this](const std::string& n, int i, std::string&) {
        released.wait();
        auto s = std::make_unique<Scene>(n, i);
        s->CreateObject(n + "Root");
        return s;
      });
    }
  }
  void Release() {
    if (!isReleased) release.set_value();
    isReleased = true;
  }
  ~LoadingScreen() {
    Release();  // a loader thread still waiting must not outlive the world
    world.world().sceneManager().UnloadAll();
    GameConstants::ResetForTests();
  }
  std::string Active() { return world.world().sceneManager().activeScene()->name(); }
  // Background loads finish on their own thread; frames run until the switch.
  bool StepUntilActive(const std::string& name) {
    for (int frame = 0; frame < 10000 && Active() != name; ++frame) {
      world.Step();
      std::this_thread::yield();
    }
    return Active() == name;
  }
};

TEST(LoadingTest, BlinksWhileTheTargetLoadsThenOpensIt) {
  LoadingScreen t;
  GameConstants::currentScene = "Target";
  // An asset nothing holds any more goes when the screen opens.
  std::weak_ptr<Template> unused = Assets::Load<Template>("templates/sound_manager.json");
  ASSERT_FALSE(unused.expired());

  ASSERT_TRUE(t.world.world().sceneManager().LoadSceneNow("Loading"));
  GameObject* indicator = t.world.scene().FindByPath("/Loading/Indicator");
  ASSERT_NE(indicator, nullptr);
  ASSERT_NE(t.world.scene().FindByPath("/Loading")->GetComponent<Loading>(), nullptr);

  std::vector<bool> shown;
  for (int frame = 0; frame < 8; ++frame) {
    t.world.Step();
    shown.push_back(indicator->activeSelf());
  }
  EXPECT_TRUE(unused.expired());
  EXPECT_EQ(t.Active(), "Loading");
  // Hidden and shown again every frame.
  for (size_t k = 1; k < shown.size(); ++k) EXPECT_NE(shown[k], shown[k - 1]) << "frame " << k;

  t.Release();
  ASSERT_TRUE(t.StepUntilActive("Target"));
  EXPECT_NE(t.world.scene().FindByPath("/TargetRoot"), nullptr);
  EXPECT_EQ(t.world.scene().FindByPath("/Loading"), nullptr);
}

// Headless, offscreen, recorded and replayed runs: the target opens at the end
// of the screen's second frame, the indicator having blinked once.
TEST(LoadingTest, InARepeatableRunTheTargetOpensOnTheSecondFrame) {
  LoadingScreen t;
  t.world.world().sceneManager().SetDeterministicLoads(true);
  GameConstants::currentScene = "Target";
  t.Release();
  ASSERT_TRUE(t.world.world().sceneManager().LoadSceneNow("Loading"));
  GameObject* indicator = t.world.scene().FindByPath("/Loading/Indicator");
  ASSERT_NE(indicator, nullptr);
  t.world.Step();
  EXPECT_EQ(t.Active(), "Loading");
  EXPECT_FALSE(indicator->activeSelf());
  t.world.Step();
  EXPECT_EQ(t.Active(), "Target");
}

TEST(LoadingTest, SceneThatFailsToLoadFallsBackToTheMainMenu) {
  for (bool deterministic : {false, true}) {
    SCOPED_TRACE(deterministic ? "deterministic" : "real time");
    LoadingScreen t;
    t.world.world().sceneManager().SetDeterministicLoads(deterministic);
    GameConstants::currentScene = "NoSuchScene";
    t.Release();
    ASSERT_TRUE(t.world.world().sceneManager().LoadSceneNow("Loading"));
    ASSERT_TRUE(t.StepUntilActive("MainMenu"));
    EXPECT_TRUE(t.world.LogContains("Loading: \"NoSuchScene\" did not load"));
    EXPECT_EQ(GameConstants::currentScene, GameConstants::MAIN_SCREEN);
  }
}

}  // namespace
}  // namespace kage
