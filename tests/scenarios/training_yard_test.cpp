// The training yard through the real binary, played by input only: keys, the
// stick, look drags. The bot reads the world (transforms, fields) to steer and
// to check, and never sets state or calls a method. Each test starts at the
// yard's start and walks to its stations as a player would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/automation_session.h"
#include "fixtures/bot_steer.h"

namespace kage {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The bot's routes and frame counts are tuned frame by frame on the release
// build; the sanitizer and debug builds are many times slower at it.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kTunedBuild = true;
#else
constexpr bool kTunedBuild = false;
#endif

constexpr const char* kTargets = "/TrainingYard/Targets/StrawTarget_";
// BaseState and WeaponState values as the driver reports them.
constexpr int kBase = 0, kCombat = 4;
constexpr int kNone = 0, kSword = 1, kBow = 2;

class TrainingYardBot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kTunedBuild) GTEST_SKIP() << "the bot plays the yard on the release build only";
    dataDir_ = fs::temp_directory_path() / ("kage_training_" + std::to_string(getpid()));
    fs::remove_all(dataDir_);
    fs::create_directories(dataDir_);
    session_ = std::make_unique<test::AutomationSession>(std::vector<std::string>{
        "--headless", "--automation", "--scene", "Training", "--data-dir", dataDir_.string(), "--seed", "3"});
    ASSERT_TRUE(session_->started());
    bot_ = std::make_unique<test::BotSteer>(*session_);
    ASSERT_EQ(bot_->Ask({{"cmd", "scene"}}).value("scene", ""), "Training");
  }
  void TearDown() override {
    bot_.reset();
    session_.reset();
    if (!dataDir_.empty()) fs::remove_all(dataDir_);
  }

  int Hero(const char* field) {
    return bot_->Ask({{"cmd", "get"}, {"path", "/Ninja"}, {"component", "HeroCtrl"}, {"field", field}})
        .value("value", -1);
  }
  int Arrows() { return Hero("maxArrowContains"); }
  int Shurikens() { return Hero("maxSurrikenContains"); }
  std::string State() {
    return bot_->Ask({{"cmd", "get"}, {"path", "/Ninja"}, {"component", "Animator"}, {"field", "currentState"}})
        .value("value", "");
  }
  int Health(const std::string& target) {
    return bot_->Ask({{"cmd", "get"}, {"path", kTargets + target}, {"component", "StrawTarget"}, {"field", "health"}})
        .value("value", -1);
  }
  // Waits for a dummy's health to reach `value`; false if it has not after maxFrames.
  bool HealthReaches(const std::string& target, int value, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
      if (Health(target) == value) return true;
      bot_->Step(1);
    }
    return Health(target) == value;
  }
  std::string Where() { return "the hero is at " + bot_->Pose().Describe() + " in state " + State(); }
  // Walks the route; a point he does not reach fails the test, saying where he got stuck.
  void Walk(std::initializer_list<test::Waypoint> route) {
    test::Waypoint missed;
    ASSERT_TRUE(bot_->WalkRoute(route, &missed)) << "walking to (" << missed.x << ", " << missed.z << "): " << Where();
  }
  // Turns him on the spot: the view turns, and the faintest push of the stick
  // hands its heading to him. The push spans a physics step (50 Hz under 60 Hz
  // frames), or he would never see it.
  void Face(double x, double z) {
    bot_->TurnToward(x, z);
    bot_->Hold(0.0, 0.05, 2);
    bot_->Step(1);
    EXPECT_NEAR(test::HeadingDiff(bot_->HeadingTo(x, z), bot_->Pose().yaw), 0.0, 3.0)
        << "facing (" << x << ", " << z << ") with the view at " << bot_->ViewYaw() << ": " << Where();
  }
  void Tap(const char* key, int framesAfter) {
    bot_->Key(key, "tap");
    bot_->Step(framesAfter);
  }
  // Runs north at the low wall from (0, -10) and taps Space once within reach of
  // the vault's probe (0.45 m from his centre to the wall's face at z -7.2).
  // True once a vault state has played; the stick rests afterwards.
  bool RunAndJumpAtTheLowWall() {
    Walk({{0.0, -10.0}});
    bot_->TurnToward(0.0, 0.0);
    bot_->Ask({{"cmd", "stick"}, {"x", 0}, {"y", 1}});
    bool jumped = false, vaulted = false;
    for (int f = 0; f < 150; ++f) {
      bot_->Step(1);
      if (!jumped && bot_->Pose().z > -7.65) {
        bot_->Key("Space", "tap");
        jumped = true;
      }
      vaulted = vaulted || State().starts_with("WallLow.");
    }
    bot_->Hold(0, 0, 1);
    return vaulted;
  }
  void ExpectArmed(int baseState, int weaponState, const char* when) {
    EXPECT_EQ(Hero("baseState"), baseState) << when << ": " << Where();
    EXPECT_EQ(Hero("weaponState"), weaponState) << when << ": " << Where();
  }

  fs::path dataDir_;
  std::unique_ptr<test::AutomationSession> session_;
  std::unique_ptr<test::BotSteer> bot_;
};

// The start pickups lie either side of the path: the walks below keep clear
// of them, so the stock stays at 5 and 5 until the bot wants a pickup.
constexpr std::initializer_list<test::Waypoint> kToTheLowWall = {{0.0, -15.0}, {0.0, -10.0}};

TEST_F(TrainingYardBot, ThePunchComboAndTheSwordBeatADummyDown) {
  Walk({{-3.2, -17.5, 0.4}, {-2.5, -13.8, 0.2}});
  Face(-2.5, -13.0);
  EXPECT_EQ(Arrows(), 5) << "he brushed a start pickup: " << Where();

  // The punch held chains Punch1 into Punch2: two blows of 20.
  bot_->Key("1", "press");
  bool secondPunch = false;
  for (int f = 0; f < 70; ++f, bot_->Step(1)) secondPunch = secondPunch || State() == "PunchCombo.Punch2";
  bot_->Key("1", "release");
  bot_->Step(10);
  EXPECT_TRUE(secondPunch) << "the held punch never reached PunchCombo.Punch2: " << Where();
  EXPECT_EQ(Health("MeleeLeft"), 60) << "two punches of 20 should land: " << Where();

  // C draws the sword; the first attack held chains slashes of 50 until the dummy is down.
  Tap("C", 30);
  ExpectArmed(kCombat, kSword, "after C");
  bot_->Key("1", "press");
  EXPECT_TRUE(HealthReaches("MeleeLeft", 0, 150))
      << "the slashes left it at " << Health("MeleeLeft") << ": " << Where();
  bot_->Key("1", "release");
  bot_->Step(10);
  EXPECT_EQ(bot_->Ask({{"cmd", "get"},
                       {"path", std::string(kTargets) + "MeleeLeft"},
                       {"component", "StrawTarget"},
                       {"field", "isDown"}})["value"],
            true);
  EXPECT_EQ(Health("MeleeRight"), 100) << "a blow went astray";

  // C again: the sword goes back and 0.65 s later the bow comes out; the next C puts it away.
  Tap("C", 60);
  ExpectArmed(kCombat, kBow, "the second C");
  Tap("C", 60);
  ExpectArmed(kBase, kNone, "the third C");
  EXPECT_EQ(Arrows(), 5) << "no arrow was fired";
}

TEST_F(TrainingYardBot, HeVaultsAtTheLowWallAndRunsAlongTheLongWall) {
  Walk(kToTheLowWall);
  // Space within reach of the low wall vaults it.
  EXPECT_TRUE(RunAndJumpAtTheLowWall()) << "Space at the low wall did not start a vault: " << Where();
  EXPECT_GT(bot_->Pose().z, -6.8) << "still south of the low wall (its far face is at z -6.8): " << Where();

  // North beside the long wall (its face at x 4.75), then a jump at it.
  Walk({{4.43, -4.0}, {4.43, 5.0, 0.25}});
  const double startY = bot_->Pose().y;
  bot_->Ask({{"cmd", "stick"}, {"x", 0}, {"y", 1}});
  bot_->Key("Space", "tap");
  bool wallRun = false;
  double top = startY;
  for (int f = 0; f < 120; ++f) {
    bot_->Step(1);
    wallRun = wallRun || State().starts_with("WallRun.");
    top = std::max(top, bot_->Pose().y);
  }
  bot_->Hold(0, 0, 1);
  EXPECT_TRUE(wallRun) << "no wall run beside the long wall: " << Where();
  EXPECT_GT(top - startY, 1.5) << "he did not rise along the wall: " << Where();
}

TEST_F(TrainingYardBot, AtTheRangeTheBowAndAShurikenHitAndAPickupRestocks) {
  // Round the walls' east ends, then between the range pickups to the firing line.
  Walk(kToTheLowWall);
  Walk({{3.2, -7.8}, {3.2, 0.0}, {0.0, 11.0, 0.4}, {0.0, 15.6, 0.25}});
  Face(0.0, 21.5);
  EXPECT_EQ(Arrows(), 5) << "he brushed a pickup: " << Where();
  EXPECT_EQ(Shurikens(), 5) << "he brushed a pickup: " << Where();

  // The bow is second in the cycle: C draws the sword, C again swaps it for the bow.
  Tap("C", 30);
  ExpectArmed(kCombat, kSword, "C at the range");
  Tap("C", 60);
  ExpectArmed(kCombat, kBow, "C again at the range");
  Face(0.0, 21.5);
  // The arrow leaves the bow a second after the press.
  bot_->Key("1", "tap");
  int leftAfter = 0;
  while (Arrows() == 5 && leftAfter < 120) {
    bot_->Step(1);
    ++leftAfter;
  }
  EXPECT_EQ(Arrows(), 4);
  EXPECT_GE(leftAfter, 57) << "the arrow left early";
  EXPECT_LE(leftAfter, 66) << "the arrow left late";
  EXPECT_TRUE(HealthReaches("RangeMiddle", 0, 60)) << "the arrow missed RangeMiddle: " << Where();

  // No shuriken with the bow drawn; sheathed, one flies.
  Tap("G", 40);
  EXPECT_EQ(Shurikens(), 5) << "a shuriken flew with the bow drawn";
  Tap("C", 60);
  ExpectArmed(kBase, kNone, "C with the bow drawn");
  Face(4.0, 19.5);
  Tap("G", 40);
  EXPECT_EQ(Shurikens(), 4) << Where();
  EXPECT_TRUE(HealthReaches("RangeRight", 50, 90)) << "the shuriken missed RangeRight: " << Where();

  // The range's arrow pickup adds 10.
  Walk({{-2.0, 13.0}});
  bot_->Step(5);
  EXPECT_EQ(Arrows(), 14) << "the arrow pickup should add 10: " << Where();
  EXPECT_EQ(Shurikens(), 4);
  ExpectArmed(kBase, kNone, "at the end");
}

}  // namespace
}  // namespace kage
