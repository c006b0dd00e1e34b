// The real binary from its start scene, rendering offscreen: the splash video
// plays with its sound until its end or until a key cancels it, then the main
// menu opens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/automation_session.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

using json = nlohmann::json;

std::string SceneAfter(test::AutomationSession& s, int frames) {
  s.Ask(json({{"cmd", "step"}, {"frames", frames}}).dump());
  return json::parse(s.Ask(R"({"cmd":"scene"})")).value("scene", "");
}

// The splash sound's events since the last ask, as "event clip".
std::vector<std::string> SplashSound(test::AutomationSession& s) {
  std::vector<std::string> events;
  for (const json& e : json::parse(s.Ask(R"({"cmd":"audio"})")).value("events", json::array()))
    if (e.value("source", "") == "VideoPlayback") events.push_back(e.value("event", "") + " " + e.value("clip", ""));
  return events;
}

TEST(SplashVideo, PlaysToItsEndOrUntilAKeyThenOpensTheMenu) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "watched to the end");
    test::ScratchDir data("splash_video");
    test::AutomationSession s({"--offscreen", "--automation", "--data-dir", data.path().string()});
    ASSERT_TRUE(s.started());
    EXPECT_EQ(SceneAfter(s, 60), "Splash") << "a second into a 3.6 s video";
    EXPECT_EQ(SplashSound(s), std::vector<std::string>{"play Brume"});
    if (cancel) {
      s.Ask(R"({"cmd":"key","name":"Space","action":"tap"})");
      EXPECT_EQ(SceneAfter(s, 4), "MainMenu");
      EXPECT_EQ(SplashSound(s), std::vector<std::string>{"stop Brume"}) << "the cancel cuts the sound";
    } else {
      EXPECT_EQ(SceneAfter(s, 120), "Splash");
      EXPECT_EQ(SceneAfter(s, 60), "MainMenu");
    }
    s.Ask(R"({"cmd":"quit"})");
    EXPECT_EQ(s.Finish(), 0);
  }
}

}  // namespace
}  // namespace kage
