/*
 * Checks the session's global constants: the texts chosen by mode and level, the values a reset
 * restores, the clamping of a stored level and the addresses read from a settings file. All of
 * this is static state shared by the whole test process, so the fixture resets it before and after
 * each test. A test sets the globals through Play or LoadSettings, then compares texts and
 * addresses. Problems are counted from the log trace, which is emptied by reading, so a count
 * covers only what was logged since the previous one.
 */
#include "game/session/game_constants.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

// The numbers and the size are pinned at compile time: reordering the states, or inserting one
// before the last, stops the build.
static_assert(static_cast<int>(GameState::GamePlay) == 0);
static_assert(static_cast<int>(GameState::LevelCompleted) == 1);
static_assert(static_cast<int>(GameState::LevelFailed) == 2);
static_assert(static_cast<int>(GameState::LevelPaused) == 3);
static_assert(static_cast<int>(GameState::LevelObjective) == 4);
static_assert(sizeof(GameState) == 4);

class GameConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConstants::ResetForTests();
    // Cleared after the reset, so that messages from earlier tests or from the reset itself do not
    // enter this test's counts.
    Log::ClearTrace();
  }
  // Tests of other fixtures may run later in the same process and must not inherit these globals.
  void TearDown() override { GameConstants::ResetForTests(); }

  // Returns the warning texts logged since the trace was last taken. Taking it also discards the
  // lines of other levels, so a test that needs the texts more than once has to keep the returned
  // vector.
  static std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const auto& line : Log::TakeTrace()) {
      if (line.level == LogLevel::Warning) out.push_back(line.text);
    }
    return out;
  }

  // Sets just the three globals that select a text; everything else stays as the fixture's reset
  // left it.
  static void Play(bool challenge, int dungeonLevel, int level) {
    GameConstants::isDungeonModeActivated = challenge;
    GameConstants::currentDungeonLevel = dungeonLevel;
    GameConstants::currentLevel = level;
  }
};

TEST_F(GameConstantsTest, ObjectiveTextFollowsModeAndGuardsRange) {
  struct Case {
    bool challenge;
    int dungeonLevel;
    int level;
    const char* expected;
  };
  // In a challenge the dungeon level picks the text; otherwise the level does, and the dungeon
  // level is ignored, as the row {false, 2, 8} shows. Levels 9 and 10, and dungeon levels 2 and 3,
  // sit on either side of the upper ends. An index outside its table gives an empty text.
  const Case cases[] = {
      {false, 0, 0, "Kill the gate keepers and go inside the castle to find your targets!"},
      {false, 2, 8, "Find and collect the Treasure-Chest"},
      {false, 0, 9, "Accept the final challenge, and kill all of guards and Gladiators."},
      // A challenge plays with currentLevel 0 but must not show level 0's objective.
      {true, 0, 0, "The best way to survive is to kill them all."},
      {true, 1, 0, "The best way to survive is to kill all guards and Gladiators."},
      {true, 2, 0, "The best way to survive is to kill them all."},
      {false, 0, 10, ""},
      {false, 0, -1, ""},
      {true, 3, 0, ""},
      {true, -1, 0, ""},
  };
  for (const auto& c : cases) {
    Play(c.challenge, c.dungeonLevel, c.level);
    EXPECT_EQ(GameConstants::ObjectiveText(), c.expected)
        << "challenge=" << c.challenge << " dungeon=" << c.dungeonLevel << " level=" << c.level;
  }
}

TEST_F(GameConstantsTest, CutSceneTextFollowsModeAndGuardsRange) {
  struct Case {
    bool challenge;
    int level;
    int line;
    const char* expected;
  };
  const Case cases[] = {
      {false, 0, 0, "You're inside the caslt now! Move ahead and find your targets."},
      {false, 0, 2,
       "Warning! He is the captain guard, Use bow to kill him. Hint: Stay away from his sight."},
      {false, 1, 1, "Don't move ahead before killing him. Otherwise he'll see you."},
      {false, 9, 0, "Kill all of them and get the treasure chest. Best of Luck!"},
      {true, 0, 0, "Kill all of them and get free coins. Best of Luck!"},
      // The challenge table has one line, whatever currentLevel says.
      {true, 2, 1, ""},
      {false, 0, 3, ""},
      {false, 0, -1, ""},
      {false, 10, 0, ""},
      {false, -1, 0, ""},
  };
  for (const auto& c : cases) {
    Play(c.challenge, 0, c.level);
    EXPECT_EQ(GameConstants::CutSceneText(c.line), c.expected)
        << "challenge=" << c.challenge << " level=" << c.level << " line=" << c.line;
  }
}

// Levels 0 to 2 have three lines, levels 3, 4 and 9 have only the first, and levels 5 to 8 have
// none. An empty text is therefore a normal answer for a valid level, not just a sign of an index
// out of range.
TEST_F(GameConstantsTest, CutSceneRowsHoldOnlyTheirLines) {
  for (int level = 0; level < 10; ++level) {
    Play(false, 0, level);
    const bool full = level <= 2;
    const bool firstOnly = level == 3 || level == 4 || level == 9;
    EXPECT_EQ(GameConstants::CutSceneText(0).empty(), !(full || firstOnly)) << "row " << level;
    EXPECT_EQ(GameConstants::CutSceneText(1).empty(), !full) << "row " << level;
    EXPECT_EQ(GameConstants::CutSceneText(2).empty(), !full) << "row " << level;
  }
}

// Compares whole strings, so spelling, punctuation and the space that ends objectiveTexts[4] all
// count. A change of wording in the tables has to be made here too.
TEST_F(GameConstantsTest, TextsKeepTheirExactWording) {
  EXPECT_EQ(GameConstants::objectiveTexts[4], "Kill all the Royal's guards! ");
  EXPECT_EQ(GameConstants::cutSceneTexts[2][1],
            "Be aware! He'll catch you. So, Find another way to go up. ");
  EXPECT_EQ(GameConstants::objectiveTexts[6],
            "Kill the captain guards guarding the castle from the towers. Hint: Use surrikens "
            "for them!");
  EXPECT_EQ(GameConstants::objectiveTexts[7],
            "Kill King's personal gurads which placed on top of the building and collects the "
            "Treasure-Chest.");
  EXPECT_EQ(GameConstants::objectiveTexts[1],
            "Kill the captain guards with bow and collect the treasure-chest key. Keep some "
            "distance otherwise they will locate you!");
  EXPECT_EQ(GameConstants::cutSceneTexts[2][0], "Kill him with surrikens and go upstairs!");
  EXPECT_EQ(GameConstants::cutSceneTexts[3][0],
            "Kill any 5 guards and collect the lockup key from secret chamber of castle.");
  EXPECT_EQ(GameConstants::cutSceneTexts[4][0],
            "Kill everyone who come into your way to Escape the prisoners. Good Luck!");
}

TEST_F(GameConstantsTest, ConstantsAndKeys) {
  EXPECT_EQ(GameConstants::MAIN_SCREEN, "MainMenu");
  EXPECT_EQ(GameConstants::GAMEPLAY_SCREEN, "GamePlay");
  EXPECT_EQ(GameConstants::LOADING_SCREEN, "Loading");
  // The highest level that ClampStoredLevel lets through is 8, one less than this count.
  EXPECT_EQ(GameConstants::Total_Levels_In_Game, 9);
  EXPECT_FLOAT_EQ(GameConstants::Shield_Time, 120.0f);
  EXPECT_STREQ(GameConstants::kUnlockedLevelKey, "unlockedLevel_ep");
  EXPECT_STREQ(GameConstants::kRateUsKey, "RateUS");
  // Checked against its two parts, so a new default package name needs a matching default store
  // address.
  EXPECT_EQ(GameConstants::Rate_Us_URL,
            std::string(GameConstants::kStoreUrlPrefix) + GameConstants::Game_Package_Name);
}

// Each value set here differs from its default, so a global that the reset forgets shows up as a
// failure below.
TEST_F(GameConstantsTest, ResetRestoresClassLoadValues) {
  GameConstants::isLevelSelectionMenu = true;
  GameConstants::isDungeonModeActivated = true;
  GameConstants::currentDungeonLevel = 2;
  GameConstants::isShieldVisible = true;
  GameConstants::isGamePlayVisited = true;
  GameConstants::currentLevel = 3;
  GameConstants::unlockedLevel = 5;
  GameConstants::EnemyDiedCounter = 7;
  GameConstants::EnemyDiedByArrowCounter = 4;
  GameConstants::EnemyDiedBySurrikenCounter = 2;
  GameConstants::currentScene = "GamePlay";
  GameConstants::currentGameState = GameState::LevelPaused;
  GameConstants::objectiveTexts[0] = "changed";
  GameConstants::cutSceneTexts[5][2] = "changed";
  GameConstants::Game_Package_Name = "org.other";
  GameConstants::Rate_Us_URL = "https://other.example/";

  GameConstants::ResetForTests();

  EXPECT_FALSE(GameConstants::isLevelSelectionMenu);
  EXPECT_FALSE(GameConstants::isDungeonModeActivated);
  EXPECT_EQ(GameConstants::currentDungeonLevel, 0);
  EXPECT_FALSE(GameConstants::isShieldVisible);
  EXPECT_FALSE(GameConstants::isGamePlayVisited);
  // The level starts at 6, not at 0 like the other numbers.
  EXPECT_EQ(GameConstants::currentLevel, 6);
  EXPECT_EQ(GameConstants::unlockedLevel, 0);
  EXPECT_EQ(GameConstants::EnemyDiedCounter, 0);
  EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
  EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 0);
  EXPECT_EQ(GameConstants::currentScene, "MainMenu");
  EXPECT_EQ(GameConstants::currentGameState, GameState::GamePlay);
  EXPECT_EQ(GameConstants::objectiveTexts[0],
            "Kill the gate keepers and go inside the castle to find your targets!");
  // This entry is blank by default, so the reset has to rewrite the blank entries as well as those
  // that hold text.
  EXPECT_EQ(GameConstants::cutSceneTexts[5][2], "");
  EXPECT_EQ(GameConstants::Game_Package_Name, "com.example.kage");
  EXPECT_EQ(GameConstants::Rate_Us_URL, "https://example.com/kage/store/com.example.kage");
}

TEST_F(GameConstantsTest, ClampStoredLevelWarnsOnlyWhenClamping) {
  struct Case {
    int stored;
    int expected;
    bool warns;
  };
  // The allowed range is 0 to 8. Both ends pass silently, while -5 becomes 0, and 9 and 1000
  // become 8, with one warning each.
  const Case cases[] = {{-5, 0, true}, {0, 0, false}, {8, 8, false}, {9, 8, true}, {1000, 8, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(GameConstants::ClampStoredLevel(c.stored), c.expected) << c.stored;
    // Taken once for each case, which also empties the trace, so a warning for -5 cannot be
    // counted again for 0.
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u) << c.stored;
    if (c.warns) {
      // The warning has to name the key, so that a reader of the log can tell which stored value
      // was out of range.
      EXPECT_NE(warnings[0].find("unlockedLevel_ep"), std::string::npos) << warnings[0];
    }
  }
}

// Adds a scratch directory for settings files to the reset and log handling of the base fixture.
class GameConstantsSettingsTest : public GameConstantsTest {
 protected:
  // Replaces the same file at each call. The stream is a temporary that closes at the end of its
  // statement, so the text is fully written before the path is returned.
  std::filesystem::path Write(const std::string& text) {
    const auto file = dir_.path() / "addresses.json";
    std::ofstream(file) << text;
    return file;
  }
  // Covers the four values that the settings tests may change. The store address ends in the
  // package name, so a wrongly accepted name could show in both.
  static void ExpectDefaults() {
    EXPECT_EQ(GameConstants::Game_PrivacyPolicy_URL, "https://example.com/kage/privacy");
    EXPECT_EQ(GameConstants::Game_Package_Name, "com.example.kage");
    EXPECT_EQ(GameConstants::More_Game_URL, "https://example.com/kage/more-games");
    EXPECT_EQ(GameConstants::Rate_Us_URL, "https://example.com/kage/store/com.example.kage");
  }
  test::ScratchDir dir_{"settings"};
};

// A settings file is optional: without one the defaults stand and nothing is logged.
TEST_F(GameConstantsSettingsTest, MissingFileKeepsDefaultsQuietly) {
  GameConstants::LoadSettings(dir_.path() / "absent.json");
  ExpectDefaults();
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(GameConstantsSettingsTest, BadContentWarnsAndKeepsDefaults) {
  // These include an object cut off in the middle and a complete array where an object is needed.
  // There is no reset between the rounds, so a load that changed anything before failing would
  // also show in the later ones.
  for (const char* text : {"{ \"More_Game_URL\": ", "[\"https://a.example\"]", ""}) {
    GameConstants::LoadSettings(Write(text));
    ExpectDefaults();
    EXPECT_EQ(Warnings().size(), 1u) << text;
  }
}

TEST_F(GameConstantsSettingsTest, RejectsNonWebAddressesAndKeepsTheRest) {
  // Each entry is judged alone: the file and javascript addresses and the numeric package name are
  // refused with one warning each, which makes three. The store address is still taken, so the
  // scheme is matched without regard to case, and the text is kept as written.
  GameConstants::LoadSettings(Write(R"json({
    // Comments are allowed in our data files.
    "Game_PrivacyPolicy_URL": "file:///etc/passwd",
    "More_Game_URL": "javascript:alert(1)",
    "Rate_Us_URL": "HTTPS://store.example/app?id=1",
    "Game_Package_Name": 42
  })json"));
  EXPECT_EQ(GameConstants::Game_PrivacyPolicy_URL, "https://example.com/kage/privacy");
  EXPECT_EQ(GameConstants::More_Game_URL, "https://example.com/kage/more-games");
  EXPECT_EQ(GameConstants::Rate_Us_URL, "HTTPS://store.example/app?id=1");
  EXPECT_EQ(GameConstants::Game_Package_Name, "com.example.kage");
  EXPECT_EQ(Warnings().size(), 3u);
}

// With a new package name and no store address, the store address is built again from the prefix
// and the new name. Plain http is accepted as a web address too.
TEST_F(GameConstantsSettingsTest, NewPackageRebuildsStoreAddressUnlessGiven) {
  GameConstants::LoadSettings(Write(R"json({"Game_Package_Name": "org.kage.game",
                                        "More_Game_URL": "http://dev.example/"})json"));
  EXPECT_EQ(GameConstants::Game_Package_Name, "org.kage.game");
  EXPECT_EQ(GameConstants::More_Game_URL, "http://dev.example/");
  EXPECT_EQ(GameConstants::Rate_Us_URL, "https://example.com/kage/store/org.kage.game");
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(GameConstantsSettingsTest, ShippedFileLoadsCleanly) {
  // The path starts from the source directory given by the build, so the test does not depend on
  // where it is run. An entry of the wrong type, or an address that is not a web one, would log a
  // warning and fail it.
  GameConstants::LoadSettings(std::filesystem::path(KAGE_SOURCE_DIR) /
                              "assets/settings/addresses.json");
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
}  // namespace kage
