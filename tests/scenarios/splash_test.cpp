// The real binary from its start scene: headless the splash video has nothing
// to show, so the main menu opens within a few frames; its sound is started
// and cut at once, which the audio trace shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/automation_session.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

using json = nlohmann::json;

TEST(Splash, HeadlessTheStartSceneOpensTheMainMenuAtOnce) {
  test::ScratchDir data("splash_headless");
  test::AutomationSession s({"--headless", "--automation", "--data-dir", data.path().string(), "--seed", "3"});
  ASSERT_TRUE(s.started());
  EXPECT_EQ(json::parse(s.Ask(R"({"cmd":"scene"})")).value("scene", ""), "Splash");
  s.Ask(R"({"cmd":"step","frames":3})");
  EXPECT_EQ(json::parse(s.Ask(R"({"cmd":"scene"})")).value("scene", ""), "MainMenu");
  const json sound = json::parse(s.Ask(R"({"cmd":"find","tag":"SoundManager"})"));
  EXPECT_EQ(sound.value("paths", json::array()).size(), 1u) << "the services were booted once";
  std::vector<std::string> splash;
  for (const json& e : json::parse(s.Ask(R"({"cmd":"audio"})")).value("events", json::array()))
    if (e.value("source", "") == "VideoPlayback") splash.push_back(e.value("event", "") + " " + e.value("clip", ""));
  EXPECT_EQ(splash, (std::vector<std::string>{"play Brume", "stop Brume"}));
  s.Ask(R"({"cmd":"quit"})");
  EXPECT_EQ(s.Finish(), 0);
}

}  // namespace
}  // namespace kage
