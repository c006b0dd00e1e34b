// The ad scheduler through the real binary: every caller's request reaches
// the services in rotation, seen through the driver's ad trace, and a bad
// --ads file falls back to the shipped settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/automation_session.h"
#include "fixtures/kage_run.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

using json = nlohmann::json;

// GameState values as the driver reports them.
constexpr int kLevelCompleted = 1;
constexpr int kLevelFailed = 2;

class AdsCallers : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<test::AutomationSession>(
        std::vector<std::string>{"--headless", "--automation", "--data-dir", data_.path().string(), "--seed", "3"});
    ASSERT_TRUE(session_->started());
  }
  json Ask(const json& request) {
    const std::string line = session_->Ask(request.dump());
    json answer = json::parse(line, nullptr, false);
    EXPECT_TRUE(!answer.is_discarded() && answer.value("ok", false)) << request << " -> \"" << line << "\"";
    return answer.is_discarded() ? json::object() : answer;
  }
  void Step(int frames) { Ask({{"cmd", "step"}, {"frames", frames}}); }
  bool StepUntilScene(const std::string& name) {
    for (int k = 0; k < 900; ++k) {
      if (Ask({{"cmd", "scene"}}).value("scene", "") == name) return true;
      Step(1);
    }
    return false;
  }
  // The services that showed a full-screen ad since the last look.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const json& e : Ask({{"cmd", "ads"}}).value("events", json::array())) {
      const std::string event = e.value("event", "");
      if ((event == "show" || event == "interstitial-show") && e.value("detail", "") == "shown")
        out.push_back(e.value("service", ""));
    }
    return out;
  }
  void EndLevel(int state) {
    Step(30);  // the HUD has found the hero
    Ask({{"cmd", "setstatic"}, {"class", "GameConstants"}, {"field", "currentGameState"}, {"value", state}});
    Step(2);
  }
  void CallHud(const char* method) {
    Ask({{"cmd", "call"}, {"path", "/HUD"}, {"component", "HUD"}, {"method", method}, {"args", json::array()}});
    Step(1);
  }

  test::ScratchDir data_{"ads-callers"};
  std::unique_ptr<test::AutomationSession> session_;
};

TEST_F(AdsCallers, EachCallerAsksForTheNextInterstitialOfTheRotation) {
  ASSERT_TRUE(StepUntilScene("MainMenu"));
  // Escape on the main panel quits: wait, as a player does, until the menu takes clicks.
  const json playable = {
      {"cmd", "get"}, {"path", "/MainMenu/MainPanel/PlayButton"}, {"component", "Button"}, {"field", "interactable"}};
  for (int k = 0; k < 900 && Ask(playable)["value"] != true; ++k) Step(1);
  Step(30);
  // The boot started both services and put up service B's banner.
  bool bannerShown = false;
  for (const json& e : Ask({{"cmd", "ads"}}).value("events", json::array()))
    bannerShown = bannerShown || (e.value("event", "") == "banner-show" && e.value("detail", "") == "shown");
  EXPECT_TRUE(bannerShown);

  struct Caller {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> shown;
  };
  const Caller callers[] = {
      {"menu back step",
       [&] {
         Ask({{"cmd", "click"}, {"path", "/MainMenu/MainPanel/PlayButton"}});
         Step(2);
         Ask({{"cmd", "key"}, {"name", "Escape"}, {"action", "tap"}});
         Step(2);
       },
       {"B"}},
      {"loading screen",
       [&] {
         Ask({{"cmd", "click"}, {"path", "/MainMenu/MainPanel/PlayButton"}});
         Step(2);
         Ask({{"cmd", "click"}, {"path", "/MainMenu/LevelSelectionPanel/Levels/Level1"}});
         EXPECT_TRUE(StepUntilScene("GamePlay"));
       },
       {"A"}},
      {"pause", [&] { CallHud("PauseLevel"); }, {"B"}},
      // The level's own ends: the HUD sees the state in its next frame.
      {"success",
       [&] {
         CallHud("ResumeLevel");
         EndLevel(kLevelCompleted);
       },
       {"A"}},
      {"loading screen again",
       [&] {
         Step(120);  // the completed panel comes up 1 s of game time later
         Ask({{"cmd", "click"}, {"path", "/HUD/Panels/Completed/RestartButton"}});
         EXPECT_TRUE(StepUntilScene("Loading"));
         EXPECT_TRUE(StepUntilScene("GamePlay"));
       },
       {"B"}},
      {"failure", [&] { EndLevel(kLevelFailed); }, {"A"}},
  };
  for (const Caller& c : callers) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST(AdsSettingsFile, ABadOrMissingFileWarnsAndTheGameRunsOnTheShippedSettings) {
  test::ScratchDir dir("ads-file");
  std::ofstream(dir.path() / "bad.json") << R"({"serviceB": {"finish": "Sometimes"}})";
  for (const std::filesystem::path& file : {dir.path() / "bad.json", dir.path() / "missing.json", dir.path()}) {
    SCOPED_TRACE(file.string());
    const test::KageRun run =
        test::RunKage({"--headless", "--frames", "30", "--data-dir", dir.path().string(), "--ads", file.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Ad settings \"" + file.string() + "\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Vexa Banner Ads+++++++++++"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace kage
