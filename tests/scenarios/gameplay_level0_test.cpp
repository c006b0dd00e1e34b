// Level 0 through the real binary: the objective comes up, play starts, the
// hero walks straight into the goal ring, the completed panel shows 1 s of
// game time later and the unlock is stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/automation_session.h"

namespace kage {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// GameState values as the driver reports them.
constexpr int kLevelCompleted = 1;
constexpr int kLevelObjective = 4;

constexpr const char* kObjectivePanel = "/HUD/Panels/Objective";
constexpr const char* kCompletedPanel = "/HUD/Panels/Completed";

class GameplayLevel0 : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = fs::temp_directory_path() / ("kage_level0_" + std::to_string(getpid()));
    fs::remove_all(dataDir_);
    fs::create_directories(dataDir_);
    session_ = std::make_unique<test::AutomationSession>(
        std::vector<std::string>{"--headless", "--automation", "--data-dir", dataDir_.string(), "--seed", "7"});
    ASSERT_TRUE(session_->started());
  }
  void TearDown() override {
    session_.reset();
    fs::remove_all(dataDir_);
  }

  // One request; a failed answer fails the test with the request beside it.
  json Ask(const json& request) {
    const std::string line = session_->Ask(request.dump());
    json answer = json::parse(line, nullptr, false);
    EXPECT_TRUE(!answer.is_discarded() && answer.value("ok", false)) << request << " -> \"" << line << "\"";
    return answer.is_discarded() ? json::object() : answer;
  }
  // These tests follow the level's flow, not its fight (the QA bot fights
  // the keepers): blows through the driver put the gate keepers down first.
  void DownTheGateKeepers() {
    for (const char* keeper : {"GateKeeper_West", "GateKeeper_East"}) {
      const std::string path = std::string("/Level0/Guards/") + keeper;
      Ask({{"cmd", "call"},
           {"path", path},
           {"component", "EnemyAI"},
           {"method", "GotHit"},
           {"args", {1000, false, false}}});
      EXPECT_EQ(Ask({{"cmd", "get"}, {"path", path}, {"component", "EnemyAI"}, {"field", "isDied"}})["value"], true);
    }
  }
  bool Active(const std::string& path) { return Ask({{"cmd", "transform"}, {"path", path}}).value("active", false); }
  // The opening cutscene's skip comes up 2 s in; pressed, the objective follows.
  void SkipTheCutScene() {
    for (int k = 0; k < 300 && !Active("/HUD/SkipCutScene"); ++k) Ask({{"cmd", "step"}, {"frames", 1}});
    Ask({{"cmd", "click"}, {"path", "/HUD/SkipCutScene"}});
    Ask({{"cmd", "until"}, {"static", "GameConstants.currentGameState"}, {"eq", kLevelObjective}, {"max_frames", 60}});
  }
  // The story camera's run begins in the first frame of play.
  void SkipTheStoryCamera() {
    Ask({{"cmd", "step"}, {"frames", 1}});
    Ask({{"cmd", "click"}, {"path", "/Level0/StoryCamera/SkipCanvas/SkipButton"}});
    Ask({{"cmd", "step"}, {"frames", 1}});
  }
  double GameTime() { return Ask({{"cmd", "scene"}}).value("time", -1.0); }

  fs::path dataDir_;
  std::unique_ptr<test::AutomationSession> session_;
};

TEST_F(GameplayLevel0, WalkingIntoTheRingCompletesTheLevel) {
  // Boot through the splash to the menu, which reads the stored progress.
  for (int k = 0; k < 600 && Ask({{"cmd", "scene"}}).value("scene", "") != "MainMenu"; ++k)
    Ask({{"cmd", "step"}, {"frames", 1}});
  ASSERT_EQ(Ask({{"cmd", "scene"}})["scene"], "MainMenu");

  Ask({{"cmd", "setstatic"}, {"class", "GameConstants"}, {"field", "currentLevel"}, {"value", 0}});
  ASSERT_EQ(Ask({{"cmd", "load"}, {"scene", "GamePlay"}}).value("scene", ""), "GamePlay");
  for (const json& line : Ask({{"cmd", "log"}}).value("lines", json::array()))
    EXPECT_NE(line.value("level", ""), "error") << line;
  // Only level 0 stays.
  EXPECT_EQ(Ask({{"cmd", "find"}, {"name", "Level0"}})["paths"].size(), 1u);
  EXPECT_TRUE(Ask({{"cmd", "find"}, {"name", "Level1"}})["paths"].empty());

  // The opening cutscene, skipped, hands over to the objective.
  SkipTheCutScene();
  ASSERT_TRUE(Active(kObjectivePanel));
  EXPECT_FALSE(Active("/HUD/Controls"));
  Ask({{"cmd", "click"}, {"path", std::string(kObjectivePanel) + "/PlayButton"}});
  Ask({{"cmd", "step"}, {"frames", 1}});
  EXPECT_FALSE(Active(kObjectivePanel));
  // The story camera hides the controls while it runs and gives them back when skipped.
  EXPECT_FALSE(Active("/HUD/Controls"));
  SkipTheStoryCamera();
  EXPECT_TRUE(Active("/HUD/Controls"));
  EXPECT_FALSE(Active("/Level0/StoryCamera"));
  const json start = Ask({{"cmd", "transform"}, {"path", "/Ninja"}});
  EXPECT_NEAR(start["position"][2].get<double>(), 0.0, 0.1) << start;

  // Stick forward: the ring lies straight ahead through the gate.
  DownTheGateKeepers();
  Ask({{"cmd", "stick"}, {"x", 0}, {"y", 1}});
  Ask({{"cmd", "until"}, {"static", "GameConstants.currentGameState"}, {"eq", kLevelCompleted}, {"max_frames", 1800}});
  Ask({{"cmd", "stick"}, {"x", 0}, {"y", 0}});
  const json end = Ask({{"cmd", "transform"}, {"path", "/Ninja"}});
  EXPECT_GT(end["position"][2].get<double>() - start["position"][2].get<double>(), 10.0) << end;
  EXPECT_TRUE(Ask({{"cmd", "find"}, {"name", "GoalRing"}})["paths"].empty());  // the ring went with it

  // The completed panel waits 1 s of game time (at half speed).
  const double completedAt = GameTime();
  double shownAt = -1.0;
  for (int k = 0; k < 240 && shownAt < 0.0; ++k) {
    Ask({{"cmd", "step"}, {"frames", 1}});
    if (Active(kCompletedPanel)) shownAt = GameTime();
  }
  ASSERT_GE(shownAt, 0.0) << "the completed panel never opened";
  EXPECT_GE(shownAt - completedAt, 0.9);
  EXPECT_LE(shownAt - completedAt, 1.2);
  EXPECT_EQ(Ask({{"cmd", "scene"}})["timeScale"], 1.0);
  EXPECT_EQ(Ask({{"cmd", "prefs"}})["values"].value("unlockedLevel_ep", -1), 1);
  EXPECT_EQ(Ask({{"cmd", "get"},
                 {"path", std::string(kCompletedPanel) + "/NextButton"},
                 {"component", "Button"},
                 {"field", "interactable"}})["value"],
            true);
}

// A gamepad player: start dismisses the objective, the pad's own buttons never
// press an on-screen control, and the d-pad and "a" take the completed panel's
// next button into level 1.
TEST_F(GameplayLevel0, AGamepadPlaysFromObjectiveIntoTheNextLevel) {
  // As the main menu leaves it when a level is chosen.
  Ask({{"cmd", "setstatic"}, {"class", "GameConstants"}, {"field", "currentLevel"}, {"value", 0}});
  Ask({{"cmd", "setstatic"}, {"class", "GameConstants"}, {"field", "currentScene"}, {"value", "GamePlay"}});
  Ask({{"cmd", "load"}, {"scene", "GamePlay"}});
  SkipTheCutScene();
  auto tap = [&](const char* pad) {
    Ask({{"cmd", "pad"}, {"name", pad}, {"action", "tap"}});
    Ask({{"cmd", "step"}, {"frames", 2}});
  };
  tap("start");
  EXPECT_FALSE(Active(kObjectivePanel));
  SkipTheStoryCamera();
  for (const char* pad : {"dpup", "dpright", "dpright", "a"}) tap(pad);  // in play: no on-screen control takes them
  EXPECT_EQ(Ask({{"cmd", "static"}, {"class", "GameConstants"}, {"field", "currentGameState"}})["value"], 0);

  DownTheGateKeepers();
  Ask({{"cmd", "stick"}, {"x", 0}, {"y", 1}});
  Ask({{"cmd", "until"}, {"static", "GameConstants.currentGameState"}, {"eq", kLevelCompleted}, {"max_frames", 1800}});
  Ask({{"cmd", "stick"}, {"x", 0}, {"y", 0}});
  Ask({{"cmd", "run"}, {"seconds", 2.5}});  // real time: 1.25 s of game time at half speed
  ASSERT_TRUE(Active(kCompletedPanel));
  for (const char* pad : {"dpright", "dpright", "dpright", "a"}) tap(pad);
  Ask({{"cmd", "until"}, {"static", "GameConstants.currentGameState"}, {"eq", kLevelObjective}, {"max_frames", 20000}});
  EXPECT_EQ(Ask({{"cmd", "static"}, {"class", "GameConstants"}, {"field", "currentLevel"}})["value"], 1);
  EXPECT_EQ(Ask({{"cmd", "find"}, {"name", "Level1"}})["paths"].size(), 1u);
}

// The shipped camera in the shipped level: after a first-person moment the
// chase view sits at its 2 m minimum, clear of the hero's own body; looking
// fully up keeps the lens above the ground.
TEST_F(GameplayLevel0, TheCameraStaysOutOfTheHeroAndAboveTheGround) {
  Ask({{"cmd", "setstatic"}, {"class", "GameConstants"}, {"field", "currentLevel"}, {"value", 0}});
  Ask({{"cmd", "load"}, {"scene", "GamePlay"}});
  SkipTheCutScene();
  Ask({{"cmd", "key"}, {"name", "Escape"}, {"action", "tap"}});
  Ask({{"cmd", "step"}, {"frames", 1}});
  SkipTheStoryCamera();
  auto camera = [&](const char* field) {
    return Ask({{"cmd", "get"}, {"path", "/Ninja"}, {"component", "HeroCamera"}, {"field", field}})["value"];
  };
  Ask({{"cmd", "stick"}, {"x", 0}, {"y", 0.3}});  // a slow walk keeps the chase view
  for (const char* key : {"F1", "F3"}) {
    Ask({{"cmd", "key"}, {"name", key}, {"action", "tap"}});
    Ask({{"cmd", "step"}, {"frames", 10}});
  }
  EXPECT_NEAR(camera("desDist").get<double>(), 2.0, 1e-3);
  Ask({{"cmd", "step"}, {"frames", 120}});  // eased back out to the wanted distance
  EXPECT_EQ(camera("camState"), 1);
  EXPECT_NEAR(camera("curDist").get<double>(), 2.0, 0.01) << "the view stopped at the hero's own body";
  Ask({{"cmd", "stick"}, {"x", 0}, {"y", 0}});

  for (int f = 0; f < 30; ++f) {
    Ask({{"cmd", "look"}, {"x", 0}, {"y", 5}});  // up, ten degrees a frame
    Ask({{"cmd", "step"}, {"frames", 1}});
  }
  EXPECT_LE(camera("yAngl").get<double>(), -50.0);  // the placement clamps it to -50
  const json rig = Ask({{"cmd", "transform"}, {"path", "/CameraRig"}});
  EXPECT_GE(rig["position"][1].get<double>(), 0.25) << rig;
}

}  // namespace
}  // namespace kage
