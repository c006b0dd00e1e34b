/*
 * Drives AdsManager through simulated ad services and judges it by the events they record. Tests
 * set which services fill, step a fresh world past the start-up checks, drain the recorded events,
 * then make requests and read what was added. The interstitial rotation, the banner fallback, the
 * single instance and the rewarded video are covered. Draining at the right moment matters, since
 * the counts and searches take in whatever has piled up since the last drain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/ad_simulation.h"
#include "fixtures/ads_world.h"
#include "fixtures/test_world.h"
#include "game/ads/ads_manager.h"

namespace kage {
namespace {

using test::AdSettingsGuard;
using test::TakeAdEvents;
using test::TestAdSettings;

// Any behaviour may ask for a rewarded video.
class Asker : public Behaviour {};

// Matches event and id but not the service, so callers rely on ids that differ between services.
int CountOf(const std::vector<AdEvent>& events, const std::string& event, const std::string& id) {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [&](const AdEvent& e) { return e.event == event && e.id == id; }));
}

// The last event of a kind for an id, or null.
const AdEvent* Last(const std::vector<AdEvent>& events, const std::string& event, const std::string& id) {
  // Walks from the newest event back. The result points into the vector, so callers keep the
  // events in a local for as long as they use it.
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->event == event && it->id == id) return &*it;
  return nullptr;
}

TEST(AdsManagerTest, RotationFollowsWhatEachServiceFills) {
  struct Case {
    const char* name;
    bool aFills, bFills;
    std::vector<std::string> shown;  // over five requests
    int counterAfter;
  };
  // With A never ready the counter goes 0 to 1 (B), 1 to 3 (slot 1 fails, B shows), 3 to 0 (slot 2
  // fails, nothing shows), 0 to 1 (B), 1 to 3 (B): four ads from five requests. With B never ready
  // it alternates between 2 and 0 and ends on 2.
  const Case cases[] = {
      {"both ready", true, true, {"B", "A", "B", "A", "B"}, 1},
      // Slot 1 falls through to the second B step; slot 2 is dropped.
      {"A never ready", false, true, {"B", "B", "B", "B"}, 3},
      {"B never ready", true, false, {"A", "A", "A", "A", "A"}, 2},
      {"neither ready", false, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdSettingsGuard settings(TestAdSettings(c.aFills, c.bFills));
    test::TestWorld world;
    AdsManager* ads = test::MakeAdsManager(world);
    world.StepSeconds(11);  // past the banner's checks
    TakeAdEvents();
    for (int request = 0; request < 5; ++request) {
      ads->showInterstitialAdsInCounter();
      world.StepSeconds(9);  // longer than a walk through every step
    }
    EXPECT_EQ(test::ShownServices(TakeAdEvents()), c.shown);
    EXPECT_EQ(ads->currentAdCounter, c.counterAfter);
    // No half-used attempt count may be left behind for the next request, whether the last one
    // showed an ad or gave up.
    EXPECT_EQ(ads->vexaAdsAttemptCounter, 0);
    EXPECT_EQ(ads->admobAdsAttemptCounter, 0);
  }
}

// With nothing ever ready one request walks all four steps, 20 checks of
// 0.1 s of game time each, and leaves the rotation where it began; the level
// end's slow motion doubles that in real time.
TEST(AdsManagerTest, AWalkWithNothingReadyIsBoundedInChecksAndGameTime) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    AdSettingsGuard settings(TestAdSettings(false, false));
    test::TestWorld world;
    AdsManager* ads = test::MakeAdsManager(world);
    world.StepSeconds(11);
    TakeAdEvents();
    // Set after the 11 s of start-up, so both passes reach the request in the same state.
    Time::timeScale = scale;
    const float start = Time::time;
    ads->showInterstitialAdsInCounter();
    // StepSeconds counts real time: at scale 0.5, 7.5 / 0.5 = 15 s gives 7.5 s of game time,
    // inside the fourth step's stretch from 6 to 8 s.
    world.StepSeconds(7.5 / scale);
    EXPECT_GT(ads->admobAdsAttemptCounter, 0) << "the slot 2 step is still waiting";
    // The rotation counter reads 0 even while the last step waits, so it cannot tell whether a
    // walk is over; the attempt counter can.
    EXPECT_EQ(ads->currentAdCounter, 0);
    world.StepSeconds(1.0 / scale);
    const std::vector<AdEvent> events = TakeAdEvents();

    // Both B steps ask about the same placement, hence twice the limit, while the two A slots have
    // ids of their own.
    EXPECT_EQ(CountOf(events, "is-ready", "video"), 2 * AdsManager::VexaAds_Max_Attempts);
    EXPECT_EQ(CountOf(events, "is-loaded", "test-slot-1"), AdsManager::AdmobAds_Max_Attempts);
    EXPECT_EQ(CountOf(events, "is-loaded", "test-slot-2"), AdsManager::AdmobAds_Max_Attempts);
    EXPECT_TRUE(test::ShownServices(events).empty());
    // Slot 1's step asks for slot 2's next ad, then the second B step begins in the same frame.
    const AdEvent* slot2Request = Last(events, "interstitial-create", "test-slot-2");
    ASSERT_NE(slot2Request, nullptr);
    // One B step and one slot step of 2 s each put this at 4 s.
    EXPECT_NEAR(slot2Request->time - start, 4.0f, 0.05f);
    const auto next = std::find_if(events.begin(), events.end(), [&](const AdEvent& e) {
      return e.event == "is-ready" && e.time >= slot2Request->time;
    });
    ASSERT_NE(next, events.end());
    EXPECT_EQ(next->frame, slot2Request->frame);
    // The walk ends when the slot 2 step asks for slot 1's next ad.
    const AdEvent* end = Last(events, "interstitial-create", "test-slot-1");
    ASSERT_NE(end, nullptr);
    EXPECT_NEAR(end->time - start, 8.0f, 0.05f);
    EXPECT_EQ(ads->currentAdCounter, 0);
    EXPECT_EQ(ads->admobAdsAttemptCounter, 0);
    // The time scale is a static, not part of this world, so the half-speed pass puts it back.
    Time::timeScale = 1.0f;
  }
}

TEST(AdsManagerTest, BannerPrefersServiceBAndFallsBackToAAfterTwentyChecks) {
  for (bool bFills : {true, false}) {
    SCOPED_TRACE(bFills ? "B fills" : "B never ready");
    AdSettingsGuard settings(TestAdSettings(true, bFills));
    test::TestWorld world;
    test::MakeAdsManager(world);
    EXPECT_TRUE(world.LogContains("Vexa Banner Ads+++++++++++"));
    // The fallback comes at about 10 s, so 12 s covers both cases.
    world.StepSeconds(12);
    const std::vector<AdEvent> events = TakeAdEvents();
    const std::optional<ShownAd> banner = AdSimulation::Get().banner();
    ASSERT_TRUE(banner.has_value());
    EXPECT_TRUE(banner->bottom);
    if (bFills) {
      EXPECT_EQ(banner->service, "B");
      // B is ready at the first check, so no second check is made and A's banner stays unused.
      EXPECT_EQ(CountOf(events, "is-ready", "bannerPlacement"), 1);
      EXPECT_EQ(Last(events, "banner-show", "test-banner"), nullptr);
    } else {
      EXPECT_EQ(banner->service, "A");
      EXPECT_EQ(CountOf(events, "is-ready", "bannerPlacement"), AdsManager::Vexa_BannerAds_Max_Attempts);
      const AdEvent* shown = Last(events, "banner-show", "test-banner");
      ASSERT_NE(shown, nullptr);
      // Twenty checks over 10 s are half a second apart.
      EXPECT_NEAR(shown->time, 10.0f, 0.05f);
    }
  }
}

TEST(AdsManagerTest, ALaterCopyDestroysItselfAndTheFirstKeepsItsRotation) {
  AdSettingsGuard settings(TestAdSettings());
  test::TestWorld world;
  AdsManager* first = test::MakeAdsManager(world);
  EXPECT_EQ(AdsManager::Instance(), first);
  // Two requests in a row with both services ready move the counter from 0 to 2, a value a
  // restarted rotation would not have.
  first->showInterstitialAdsInCounter();
  first->showInterstitialAdsInCounter();
  world.Step();
  // Drops the first manager's own start-up events, which would otherwise look like the copy's.
  TakeAdEvents();

  AdsManager* copy = test::MakeAdsManager(world, "AdsManager (copy)");
  world.Step();
  EXPECT_EQ(world.scene().FindByPath("/AdsManager (copy)"), nullptr);
  EXPECT_EQ(AdsManager::Instance(), first);
  // Compares addresses alone; the copy has left the scene and must not be dereferenced.
  EXPECT_NE(copy, first);
  EXPECT_TRUE(TakeAdEvents("", "init").empty()) << "the services are started once";
  EXPECT_EQ(first->currentAdCounter, 2);
}

TEST(AdsManagerTest, RewardedVideoEndsClearTheAskerAndOnlyAFailureIsLogged) {
  for (ShowResult result : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
    SCOPED_TRACE(static_cast<int>(result));
    AdSettings s = TestAdSettings();
    // Fixes in advance how B's video will end.
    s.bFinish = result;
    AdSettingsGuard settings(s);
    test::TestWorld world;
    AdsManager* ads = test::MakeAdsManager(world);
    Behaviour* asker = world.Create("Asker")->AddComponent<Asker>();
    world.Step();
    world.TakeLog();
    ASSERT_TRUE(ads->CheckVexaRewardedVideoAvailable());
    ads->ShowVexaRewardedAd(asker);
    // Read with no step in between: the simulated video has ended by the time the show call
    // returns.
    EXPECT_EQ(ads->myRefClass.Get(), nullptr);
    EXPECT_EQ(world.LogContains("The ad did not finish due to an error."), result == ShowResult::Failed);
    const std::vector<AdEvent> finish = TakeAdEvents("B", "finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0].id, "rewardedVideo");
  }
}

}  // namespace
}  // namespace kage
