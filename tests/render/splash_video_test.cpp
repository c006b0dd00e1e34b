// The real binary from its start scene, rendering offscreen: the splash video
// plays until its end or until a key cancels it, then the main menu opens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "fixtures/automation_session.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

using json = nlohmann::json;

std::string SceneAfter(test::AutomationSession& s, int frames) {
  s.Ask(json({{"cmd", "step"}, {"frames", frames}}).dump());
  return json::parse(s.Ask(R"({"cmd":"scene"})")).value("scene", "");
}

TEST(SplashVideo, PlaysToItsEndOrUntilAKeyThenOpensTheMenu) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "watched to the end");
    test::ScratchDir data("splash_video");
    test::AutomationSession s({"--offscreen", "--automation", "--data-dir", data.path().string()});
    ASSERT_TRUE(s.started());
    EXPECT_EQ(SceneAfter(s, 60), "Splash") << "a second into a 3.6 s video";
    if (cancel) {
      s.Ask(R"({"cmd":"key","name":"Space","action":"tap"})");
      EXPECT_EQ(SceneAfter(s, 4), "MainMenu");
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
