/*
 * Checks the simulated ad services from settings text to a closed ad. JSON is parsed into
 * AdSettings, ConfigureAds makes one set current, AdSimulation counts its readiness delays from
 * that set, and AdOverlay draws the banner or the card and takes the presses. Settings,
 * simulation, log and time scale are shared through static access, so the tests with a world put
 * their settings in place with a guard first, and the card test resets the time scale it changed.
 * Time moves by stepping the world, with checks placed just before and just after a limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/ad_overlay.h"
#include "engine/platform/ad_settings.h"
#include "engine/platform/ad_simulation.h"
#include "fixtures/ads_world.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

TEST(AdSettingsTest, ABadTextIsRefusedWholeAndNamesWhatIsWrong) {
  struct Case {
    const char* text;
    const char* says;
  };
  // The rows run from broken syntax through wrong shape and unknown key to wrong type and value
  // out of range. The expected piece holds the dotted key where there is one, so a message that
  // only calls the text bad fails. A delay of 1e9 is refused as well as -1: the range has an upper
  // end too.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"serviceC": {}})", "\"serviceC\""},
      {R"({"serviceA": []})", "\"serviceA\" is not an object"},
      {R"({"serviceA": {"fil": true}})", "\"serviceA.fil\""},
      {R"({"serviceA": {"fill": "yes"}})", "\"serviceA.fill\": not true or false"},
      {R"({"serviceB": {"readyDelay": -1}})", "\"serviceB.readyDelay\""},
      {R"({"serviceB": {"readyDelay": 1e9}})", "\"serviceB.readyDelay\""},
      {R"({"serviceB": {"finish": "Done"}})", "\"serviceB.finish\""},
      {R"({"serviceB": {"gameId": 7}})", "\"serviceB.gameId\": not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AdSettings s;
    // A mark set before the call: a parser that cleared the output before reading would lose it,
    // and a refused text must leave the caller's settings as they were.
    s.appId = "kept";
    std::string error;
    EXPECT_FALSE(AdSettings::Parse(c.text, s, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(s.appId, "kept");
  }
}

TEST(AdSettingsTest, KeysLeftOutKeepTheirDefaults) {
  AdSettings s;
  std::string error;
  ASSERT_TRUE(AdSettings::Parse(R"(// comments are allowed
      {"serviceA": {"appId": "app", "readyDelay": 1.5}, "serviceB": {"fill": false, "finish": "Skipped"}})",
                                s, error))
      << error;
  EXPECT_EQ(s.appId, "app");
  EXPECT_FLOAT_EQ(s.a.readyDelay, 1.5f);
  // Service A gives an appId and a delay but no fill, so its default of true must survive, while
  // B's explicit false shows that the two services do not share the flag.
  EXPECT_TRUE(s.a.fill);
  EXPECT_FALSE(s.b.fill);
  EXPECT_EQ(s.bFinish, ShowResult::Skipped);
  EXPECT_TRUE(s.testMode);
}

TEST(AdSettingsTest, AFileThatCannotBeUsedFallsBackWithAWarning) {
  test::ScratchDir dir("ad-settings");
  // The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
  // closed before its path is handed back.
  const auto write = [&](const char* name, const char* text) {
    std::ofstream(dir.path() / name) << text;
    return dir.path() / name;
  };
  const auto shipped = write("shipped.json", R"({"serviceA": {"appId": "shipped"}})");
  const auto broken = write("broken.json", R"({"serviceA": {"appId": 1}})");
  struct Case {
    std::filesystem::path given, shipped;
    const char* appId;
    bool warned;
  };
  // An empty path means no file was asked for, so the shipped one is used without a warning. A
  // broken file, a missing one and a directory each warn and fall back. In the last row neither
  // file works; the row before left "shipped" current, so the empty id shows that old settings are
  // not simply kept.
  const Case cases[] = {
      {"", shipped, "shipped", false},
      {broken, shipped, "shipped", true},
      {dir.path() / "missing.json", shipped, "shipped", true},
      {dir.path(), shipped, "shipped", true},
      {broken, dir.path() / "missing.json", "", true},
  };
  // ConfigureAds changes the current settings for the whole process; the guard keeps that change
  // inside this test.
  test::AdSettingsGuard restore(AdSettings{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.string());
    // Drops lines logged by earlier rows, which would otherwise count as this row's warning.
    Log::ClearTrace();
    ConfigureAds(c.given, c.shipped);
    EXPECT_EQ(AdSettings::Current().appId, c.appId);
    bool warned = false;
    for (const LogLine& l : Log::TakeTrace()) warned = warned || l.level == LogLevel::Warning;
    EXPECT_EQ(warned, c.warned);
  }
}

// Readiness comes a set time of game time after a load (A) or the init (B).
TEST(AdSimulationTest, AdsBecomeReadyAfterTheirDelayOnlyWhenTheServiceFills) {
  // The run without fill goes through the same waits, so a service that turns ready on the delay
  // alone is caught.
  for (bool fills : {true, false}) {
    SCOPED_TRACE(fills);
    AdSettings s = test::TestAdSettings(fills, fills);
    s.a.readyDelay = 1.0f;
    s.b.readyDelay = 2.0f;
    test::AdSettingsGuard settings(s);
    test::TestWorld world;
    AdSimulation& sim = AdSimulation::Get();
    sim.Initialize("app");
    sim.Initialize("game", true);
    const InterstitialHandle ad = sim.CreateInterstitial("unit");
    EXPECT_FALSE(sim.IsLoaded(ad)) << "never asked to load";
    sim.LoadInterstitial(ad, AdRequest{});
    // A has a delay of 1 s and B of 2 s. The checks fall at 0.9 s (neither), 1.1 s (A only) and
    // 2.1 s (both), which keeps each limit at least 0.1 s away from a check and clear of frame
    // rounding.
    world.StepSeconds(0.9);
    EXPECT_FALSE(sim.IsLoaded(ad));
    EXPECT_FALSE(sim.IsReady("video"));
    world.StepSeconds(0.2);
    EXPECT_EQ(sim.IsLoaded(ad), fills);
    EXPECT_FALSE(sim.IsReady("video"));
    world.StepSeconds(1.0);
    EXPECT_EQ(sim.IsReady("video"), fills);
    // Without a fill there is no ad to show, so the one-show checks below do not apply.
    if (!fills) continue;
    sim.ShowInterstitial(ad);
    EXPECT_FALSE(sim.IsLoaded(ad)) << "an interstitial is good for one show";
    sim.Show("video");
    EXPECT_FALSE(sim.IsReady("video")) << "the next video takes the delay again";
  }
}

// With a display, a shown ad is a card: game time stands still and the game
// gets no input until the player closes it, which he can only after 2 s.
TEST(AdOverlayTest, ACardHoldsTheGameUntilThePlayerClosesIt) {
  test::AdSettingsGuard settings(test::TestAdSettings());
  test::TestWorld world;
  AdOverlay overlay(/*display=*/true);
  world.world().AddSystem(&overlay, AdOverlay::kOrder);
  AdSimulation& sim = AdSimulation::Get();
  sim.Initialize("game", true);
  Time::timeScale = 0.5f;  // a level end's slow motion
  sim.Show("video");
  EXPECT_TRUE(overlay.showing());
  const float gameTime = Time::time;
  world.input().Queue({InputEvent::Kind::KeyDown, "Space"});
  // Half of the 2 s wait. Game time must not move at all, not even at the slowed rate of 0.5.
  world.StepSeconds(1.0);
  EXPECT_FLOAT_EQ(Time::time, gameTime);
  EXPECT_FALSE(Input::GetKey("Space"));
  EXPECT_FALSE(overlay.Close()) << "the close button is not up yet";
  EXPECT_TRUE(overlay.QueuePointer({PointerEvent::Kind::Down, 0, 10, 10})) << "presses stop at the card";
  EXPECT_TRUE(test::TakeAdEvents("B", "finish").empty());

  // Brings the card to 2.1 s, just past the wait, although game time has stood still meanwhile:
  // the wait cannot be counted in game time.
  world.StepSeconds(1.1);
  const UiDrawList* list = overlay.Overlay(1280, 720);
  ASSERT_NE(list, nullptr);
  // The close button sits in the top-right corner.
  EXPECT_TRUE(overlay.QueuePointer({PointerEvent::Kind::Down, 0, 1240, 40}));
  // Down and up on the same spot make the press that closes the card, 40 units in from the right
  // edge of the 1280 wide layout requested above.
  EXPECT_TRUE(overlay.QueuePointer({PointerEvent::Kind::Up, 0, 1240, 40}));
  EXPECT_FALSE(overlay.showing());
  // The slow motion from before the ad has to come back, not a plain 1.
  EXPECT_FLOAT_EQ(Time::timeScale, 0.5f);
  const std::vector<AdEvent> finish = test::TakeAdEvents("B", "finish");
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_EQ(finish[0].detail, "Finished");
  EXPECT_FALSE(overlay.QueuePointer({PointerEvent::Kind::Down, 0, 10, 10})) << "the game has its presses back";
  // The overlay is declared after the world and so is destroyed first; it must leave the world's
  // systems before that, or the world would keep a pointer to a dead object.
  world.world().RemoveSystem(&overlay);
  Time::timeScale = 1.0f;
}

// The banner is a strip at the bottom edge, clear of the touch stick (bottom
// left, up to x 275) and the touch buttons (bottom right, from 1280 - 438).
TEST(AdOverlayTest, TheBannerSitsAtTheBottomBetweenTheTouchControls) {
  test::AdSettingsGuard settings(test::TestAdSettings());
  test::TestWorld world;
  AdOverlay overlay(/*display=*/true);
  AdSimulation& sim = AdSimulation::Get();
  sim.Initialize("game", true);
  sim.SetBannerPosition(BannerPosition::BottomCenter);
  sim.ShowBanner("bannerPlacement");
  // The touch controls scale with the smaller ratio. 2560 x 1080 gives min(2, 1.5) = 1.5, so the
  // strip must lie between x 412.5 and 1903; 1024 x 768 gives 0.8 and the tighter space from 220
  // to 673.6.
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2560, 1080}, std::pair{1024, 768}}) {
    SCOPED_TRACE(w);
    const UiDrawList* list = overlay.Overlay(w, h);
    ASSERT_NE(list, nullptr);
    const UiQuad& strip = list->quads.front();
    const float scale = std::min(w / 1280.0f, h / 720.0f);
    EXPECT_FLOAT_EQ(strip.max.y, static_cast<float>(h));
    EXPECT_GT(strip.min.x, 275.0f * scale);
    EXPECT_LT(strip.max.x, w - 438.0f * scale);
  }
}

}  // namespace
}  // namespace kage
