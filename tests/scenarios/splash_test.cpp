// The real binary from its start scene: headless the splash video has nothing
// to show, so the main menu opens within a few frames; its sound is started
// and cut at once, which the audio trace shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/automation_session.h"
#include "engine/platform/key_value_store.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

using json = nlohmann::json;

// The splash sound plays under the player's effects volume.
TEST(Splash, HeadlessTheStartSceneOpensTheMainMenuAtOnce) {
  const struct Case {
    int storedEffects;  // -1: nothing stored
    float volume;
  } cases[] = {{-1, 1.0f}, {40, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedEffects);
    test::ScratchDir data("splash_headless");
    if (c.storedEffects >= 0) {
      KeyValueStore store(data.path());
      store.SetInt("settings.effectsVolume", c.storedEffects);
      ASSERT_TRUE(store.Save());
    }
    test::AutomationSession s({"--headless", "--automation", "--data-dir", data.path().string(), "--seed", "3"});
    ASSERT_TRUE(s.started());
    EXPECT_EQ(json::parse(s.Ask(R"({"cmd":"scene"})")).value("scene", ""), "Splash");
    s.Ask(R"({"cmd":"step","frames":3})");
    EXPECT_EQ(json::parse(s.Ask(R"({"cmd":"scene"})")).value("scene", ""), "MainMenu");
    const json sound = json::parse(s.Ask(R"({"cmd":"find","tag":"SoundManager"})"));
    EXPECT_EQ(sound.value("paths", json::array()).size(), 1u) << "the services were booted once";
    std::vector<std::string> splash;
    for (const json& e : json::parse(s.Ask(R"({"cmd":"audio"})")).value("events", json::array())) {
      if (e.value("source", "") != "VideoPlayback") continue;
      splash.push_back(e.value("event", "") + " " + e.value("clip", ""));
      EXPECT_NEAR(e.value("volume", 0.0), c.volume, 1e-3);
    }
    EXPECT_EQ(splash, (std::vector<std::string>{"play Brume", "stop Brume"}));
    s.Ask(R"({"cmd":"quit"})");
    EXPECT_EQ(s.Finish(), 0);
  }
}

}  // namespace
}  // namespace kage
