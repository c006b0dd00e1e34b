/*
 * Follows the HUD through a level: start-up, objective panel, play, pause, the two endings and the
 * exits to another scene. The state lives in the static GameConstants fields. Tests either call a
 * HUD routine directly or write currentGameState and step the world, letting the HUD notice the
 * change by polling. Results are read from the active panels, the music played, the time scale,
 * the hero's body and the stored progress. Building a Level resets the game state, the kill
 * counters and the time scale, so an end state has to be set after the Level exists, while the
 * level and challenge numbers are set before. A last test covers which addresses OpenUrl accepts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/open_url.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_world.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "hud_level.h"

namespace kage {
namespace {

using G = GameConstants;
using Level = test::HudLevel;

class HudFlowTest : public ::testing::Test {
 protected:
  // Nearly all inputs here are static fields, which would otherwise carry over from one test to
  // the next.
  test::SessionGuard session_;

  // What a later process would read back: proves the value was saved.
  int Stored(const char* key) const { return prefs_.Stored(key); }

  test::PrefsDir prefs_{"hud"};
};

TEST_F(HudFlowTest, StartUpResetsTheLevelSession) {
  // Leftovers of an earlier level are written before the HUD exists, so the values checked below
  // can only come from its start-up.
  G::currentGameState = GameState::LevelFailed;
  G::isShieldVisible = true;
  G::EnemyDiedCounter = G::EnemyDiedByArrowCounter = G::EnemyDiedBySurrikenCounter = 5;
  Time::timeScale = 0.25f;
  Level level;
  EXPECT_EQ(G::currentGameState, GameState::GamePlay);
  EXPECT_FALSE(G::isShieldVisible);
  EXPECT_EQ(G::EnemyDiedCounter + G::EnemyDiedByArrowCounter + G::EnemyDiedBySurrikenCounter, 0);
  EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
  // The menu field already names the objective although no panel is open yet; LevelObjective()
  // does the opening.
  EXPECT_EQ(level.hud->currentMeue, GP_Menus::LevelObjective);
  EXPECT_TRUE(level.ActivePanels().empty());
  EXPECT_EQ(level.hud->getSoundManager(), level.sound);
  EXPECT_EQ(level.hud->hero(), level.heroBody->gameObject());
}

TEST_F(HudFlowTest, ObjectivePanelShowsTheTextThenDismissalStartsPlay) {
  struct Case {
    bool challenge;
    int challengeNumber;
    int level;
    const std::string& text;
  };
  // In a challenge the text is picked by challenge number and the level index is ignored:
  // challenge 1 at level 0 gives dungeonTxts[1]. In the story the level index picks it.
  const Case cases[] = {
      {false, 0, 0, G::objectiveTexts[0]},
      {false, 0, 8, G::objectiveTexts[8]},
      {true, 1, 0, G::dungeonTxts[1]},  // never objective 0, though the level index is 0
      {true, 2, 0, G::dungeonTxts[2]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 10 + c.challengeNumber);
    G::isDungeonModeActivated = c.challenge;
    G::currentDungeonLevel = c.challengeNumber;
    G::currentLevel = c.level;
    Level level;
    level.hud->LevelObjective();
    EXPECT_EQ(level.objective->text, c.text);
    EXPECT_EQ(G::currentGameState, GameState::LevelObjective);
    EXPECT_TRUE(level.container->activeSelf());
    // Panels are known by index in these tests: 0 completed, 1 failed, 2 pause, 3 objective, 4
    // rate us, 8 challenge offer. Comparing the whole list also proves that no other panel is
    // open.
    EXPECT_EQ(level.ActivePanels(), std::vector<int>{3});
    EXPECT_FALSE(level.controls->activeSelf());
    EXPECT_EQ(level.MusicPlayed(), std::vector<std::string>{"dialog"});

    level.hud->HideLevelObjective();
    EXPECT_EQ(G::currentGameState, GameState::GamePlay);
    EXPECT_EQ(level.hud->currentMeue, GP_Menus::GamePlayHUD);
    EXPECT_FALSE(level.container->activeSelf());
    EXPECT_TRUE(level.ActivePanels().empty());
    EXPECT_TRUE(level.controls->activeSelf());
    EXPECT_FALSE(level.hud->mapCamVisible());  // the map toggle starts shown
    EXPECT_FALSE(level.heroBody->isKinematic());
    EXPECT_EQ(level.MusicPlayed().back(), "gamePlay");
  }
}

TEST_F(HudFlowTest, GoalRingBringsTheObjectiveBackDuringPlay) {
  Level level;
  level.hud->LevelObjective();
  level.hud->HideLevelObjective();
  // Writing the state is all it takes to ask for the panel; the HUD sees it on its next frame and
  // opens the panel itself.
  G::currentGameState = GameState::LevelObjective;
  level.world.Step();
  EXPECT_EQ(level.ActivePanels(), std::vector<int>{3});
  level.hud->HideLevelObjective();
  EXPECT_EQ(G::currentGameState, GameState::GamePlay);
  EXPECT_TRUE(level.hud->mapCamVisible());  // second toggle
}

TEST_F(HudFlowTest, BackKeyActsOncePerPress) {
  Level level;
  // During the opening cutscene the state is play: back opens the pause panel.
  level.PressBack(true);
  // Ten more frames with the key down must not count as presses. If the HUD acted on the held key,
  // the pause would open and close frame by frame.
  level.world.Step(10);  // held: no toggling back and forth
  EXPECT_EQ(G::currentGameState, GameState::LevelPaused);
  EXPECT_EQ(level.ActivePanels(), std::vector<int>{2});
  EXPECT_TRUE(level.heroBody->isKinematic());
  EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);  // a pause does not stop the clock
  EXPECT_EQ(level.MusicPlayed(), std::vector<std::string>{"dialog"});

  level.PressBack(false);
  // The release needs a frame of its own, so that the HUD sees the key up before it goes down
  // again. Without it the second press would look like the first one still held.
  level.world.Step();
  level.PressBack(true);
  level.world.Step();
  EXPECT_EQ(G::currentGameState, GameState::GamePlay);
  EXPECT_TRUE(level.ActivePanels().empty());
  EXPECT_FALSE(level.heroBody->isKinematic());

  // In the objective panel back starts play and toggles the map.
  level.hud->LevelObjective();
  level.PressBack(false);
  level.world.Step();
  level.PressBack(true);
  level.world.Step();
  EXPECT_EQ(G::currentGameState, GameState::GamePlay);
  EXPECT_FALSE(level.hud->mapCamVisible());

  // On the end states it does nothing.
  for (GameState end : {GameState::LevelCompleted, GameState::LevelFailed}) {
    // In the first round this call opens the pause from play, and the end state is then written
    // over it. In the second round the state is still LevelCompleted, so the call does nothing.
    level.hud->Back();
    G::currentGameState = end;
    level.hud->Back();
    EXPECT_EQ(G::currentGameState, end);
  }
}

TEST_F(HudFlowTest, ResumeGivesTheBodyBackAsThePauseFoundIt) {
  // Hanging from a ledge the hero's body is kinematic; a pause must not drop him.
  for (const bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic (climbing)" : "dynamic (on foot)");
    Level level;
    level.heroBody->SetKinematic(kinematic);
    // The pause has to note the body's flag before forcing it on. Noted afterwards it would always
    // read true and the dynamic case would stay frozen; a resume that simply cleared it would fail
    // the kinematic case.
    level.hud->PauseLevel();
    EXPECT_TRUE(level.heroBody->isKinematic());
    level.hud->ResumeLevel();
    EXPECT_EQ(level.heroBody->isKinematic(), kinematic);
    // The objective that a ring brings back ends in play on foot whatever came before.
    level.heroBody->SetKinematic(true);
    // Dismissing the objective does not restore a noted flag as resuming does: the body goes in
    // kinematic and comes out dynamic.
    level.hud->LevelObjective();
    level.hud->HideLevelObjective();
    EXPECT_FALSE(level.heroBody->isKinematic());
  }
}

TEST_F(HudFlowTest, EndingSlowsTheGameThenShowsItsPanelOneGameSecondLater) {
  struct Case {
    GameState state;
    int panel;
    const char* music;
  };
  for (const Case& c : {Case{GameState::LevelFailed, 1, "fail"}, Case{GameState::LevelCompleted, 0, "success"}}) {
    SCOPED_TRACE(c.panel);
    G::currentLevel = 3;
    G::unlockedLevel = 3;
    Level level;
    // Set after the Level is built, because start-up puts the state back to GamePlay.
    G::currentGameState = c.state;
    level.world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale, 0.5f);
    EXPECT_TRUE(level.heroBody->isKinematic());
    EXPECT_FALSE(level.controls->activeSelf());
    // The panel index doubles as the value of the menu enum, so the cast holds only while both
    // keep the same order.
    EXPECT_EQ(level.hud->currentMeue, static_cast<GP_Menus>(c.panel));
    EXPECT_TRUE(c.panel == 1 ? level.hud->levelFailedHandled() : level.hud->levelCompletedHandled());

    // 1 s of game time at half speed is 2 s of real time.
    level.world.StepSeconds(1.9);
    EXPECT_TRUE(level.ActivePanels().empty());
    EXPECT_TRUE(level.MusicPlayed().empty());
    level.world.StepSeconds(0.2);
    EXPECT_TRUE(level.container->activeSelf());
    EXPECT_EQ(level.ActivePanels(), std::vector<int>{c.panel});
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(level.MusicPlayed(), std::vector<std::string>{c.music});

    // Handled once: the state stays, nothing runs again.
    level.world.StepSeconds(3.0);
    // The end state is still set after 3 more seconds, so without the handled flag the ending
    // would start again and play its music a second time.
    EXPECT_EQ(level.MusicPlayed().size(), 1u);
  }
}

TEST_F(HudFlowTest, NoHeroNoPolls) {
  // Built without a hero. The failure set next must wait, however long, until there is one.
  Level level(false);
  G::currentGameState = GameState::LevelFailed;
  level.world.StepSeconds(3.0);
  EXPECT_FALSE(level.hud->levelFailedHandled());
  EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);

  level.AddHero();
  level.world.Step();  // the frame that finds the hero does nothing else
  EXPECT_FALSE(level.hud->levelFailedHandled());
  // The failure has been pending all along, and the second frame with a hero handles it.
  level.world.Step();
  EXPECT_TRUE(level.hud->levelFailedHandled());
}

TEST_F(HudFlowTest, CompletionUnlocksOnlyTheNextStoryLevelAndSaysSo) {
  const std::string next = "Well done. The next level is open.";
  const std::string story = "Well done. You have finished the story.";
  const std::string challenge = "Well done. Challenge complete.";
  const std::string toFinal = "Well done. The final challenge awaits.";
  struct Case {
    bool challenge;
    int level;
    int unlocked;
    int unlockedAfter;
    int stored;  // -1: the key is never written
    bool nextLevelInteractable;
    const std::string& line;
  };
  // In the story the unlocked level becomes the larger of its old value and level + 1, up to 8.
  // Level 5 with 5 open gives 6; level 3 with 6 open stays at 6; level 8 stays at 8. When the
  // value does not change, nothing is stored. A challenge unlocks nothing.
  const Case cases[] = {
      {false, 0, 0, 1, 1, true, next},       // the first story level
      {false, 5, 5, 6, 6, true, next},       // a middle one
      {false, 7, 7, 8, 8, true, next},       // the one before the last
      {false, 3, 6, 6, -1, true, next},      // replaying an earlier level
      {false, 8, 8, 8, -1, true, toFinal},   // the last story level leads to the final challenge
      {false, 9, 8, 8, -1, false, story},    // which ends the game
      {true, 0, 2, 2, -1, true, challenge},  // a challenge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 10 + c.unlocked);
    // Each row needs an empty store, or the level written by the row before would be read where
    // -1, no key, is expected.
    KeyValueStore::Default().DeleteAll();
    KeyValueStore::Default().Save();
    G::isDungeonModeActivated = c.challenge;
    G::currentLevel = c.level;
    G::unlockedLevel = c.unlocked;
    Level level;
    // Called directly instead of through the end state, so no slow-motion wait is needed before
    // the checks.
    level.hud->LevelComplete();
    EXPECT_EQ(G::unlockedLevel, c.unlockedAfter);
    EXPECT_EQ(Stored(G::kUnlockedLevelKey), c.stored);
    EXPECT_EQ(level.nextLevel->interactable, c.nextLevelInteractable);
    EXPECT_EQ(level.completed->text, c.line);
    EXPECT_EQ(G::currentGameState, GameState::LevelCompleted);
  }
}

TEST_F(HudFlowTest, RateUsIsOfferedAfterEvenLevelsUntilRated) {
  struct Case {
    bool challenge;
    int level;
    int rated;
    bool offered;
  };
  // Level 0 is even but gets no offer, nor does a challenge, which runs with level index 0. Level
  // 4 would qualify, but the stored 1 says it was already rated.
  const Case cases[] = {
      {false, 2, 0, true}, {false, 8, 0, true}, {false, 3, 0, false},
      {false, 0, 0, false}, {false, 4, 1, false}, {true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 10 + c.rated);
    KeyValueStore::Default().SetInt(G::kRateUsKey, c.rated);
    G::isDungeonModeActivated = c.challenge;
    G::currentLevel = c.level;
    Level level;
    G::currentGameState = GameState::LevelCompleted;
    // The panels open after 2 s of real time, 1 s of game time at half speed; 2.2 s is just past
    // that.
    level.world.StepSeconds(2.2);
    // The offer opens on top of the completed panel and does not replace it.
    const std::vector<int> expected = c.offered ? std::vector<int>{0, 4} : std::vector<int>{0};
    EXPECT_EQ(level.ActivePanels(), expected);
  }

  KeyValueStore::Default().SetInt(G::kRateUsKey, 0);
  Level level;
  level.hud->ShowRateUs();
  level.hud->RateUs();  // headless: the store page is not opened
  // The rating is saved on the press itself, whether or not a page opens. The panel stays until
  // HideRateUs() closes it.
  EXPECT_EQ(Stored(G::kRateUsKey), 1);
  EXPECT_TRUE(level.panels[4]->activeSelf());
  level.hud->HideRateUs();
  EXPECT_FALSE(level.panels[4]->activeSelf());
}

TEST_F(HudFlowTest, ExitsSetTheSessionAndGoThroughLoading) {
  // The same fields describe the session before and after an exit, so a row also catches a change
  // to a field that the exit should leave alone.
  struct Session {
    bool challenge;
    int challengeNumber;
    int level;
    const char* scene;
    bool levelSelectionMenu;
  };
  struct Case {
    const char* name;
    void (HUD::*exit)();
    Session before;
    Session after;
  };
  // Challenges 0, 1 and 2 stand at story levels 1, 4 and 7. Restarting challenge 1 thus returns to
  // level 4, and the level after challenge 2 is 7 + 1 = 8. An unknown number such as 5 leaves the
  // level as it was. Accepting works the other way: level 4 leads to challenge 1 and level 7 to
  // challenge 2, while from another level the number already set is kept.
  const Case cases[] = {
      {"restart story", &HUD::RestartLevel, {false, 0, 3, "GamePlay", false}, {false, 0, 3, "GamePlay", false}},
      {"restart challenge 1", &HUD::RestartLevel, {true, 1, 0, "GamePlay", false}, {false, 1, 4, "GamePlay", false}},
      {"restart unknown challenge", &HUD::RestartLevel, {true, 5, 0, "GamePlay", false},
       {false, 5, 0, "GamePlay", false}},
      {"next story", &HUD::NextLevel, {false, 0, 3, "GamePlay", false}, {false, 0, 4, "GamePlay", false}},
      {"next challenge 2", &HUD::NextLevel, {true, 2, 0, "GamePlay", false}, {false, 2, 8, "GamePlay", false}},
      {"level selection", &HUD::LevelSelection, {false, 0, 5, "GamePlay", false}, {false, 0, 5, "MainMenu", false}},
      {"home", &HUD::Home, {false, 0, 5, "GamePlay", false}, {false, 0, 5, "MainMenu", true}},
      // Leaving a challenge for the menu drops the challenge flag.
      {"home challenge 0", &HUD::Home, {true, 0, 0, "GamePlay", false}, {false, 0, 1, "MainMenu", true}},
      {"level selection challenge 2", &HUD::LevelSelection, {true, 2, 0, "GamePlay", false},
       {false, 2, 7, "MainMenu", false}},
      {"accept after 4", &HUD::AcceptChallenge, {false, 0, 4, "GamePlay", false}, {true, 1, 0, "GamePlay", false}},
      {"accept after 7", &HUD::AcceptChallenge, {false, 0, 7, "GamePlay", false}, {true, 2, 0, "GamePlay", false}},
      {"accept elsewhere", &HUD::AcceptChallenge, {false, 2, 3, "GamePlay", false}, {true, 2, 0, "GamePlay", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G::isDungeonModeActivated = c.before.challenge;
    G::currentDungeonLevel = c.before.challengeNumber;
    G::currentLevel = c.before.level;
    G::currentScene = c.before.scene;
    G::isLevelSelectionMenu = c.before.levelSelectionMenu;
    Level level;
    (level.hud->*c.exit)();
    // The scene change shows after a frame. Each exit lands in Loading first, with the real
    // destination held in G::currentScene; the checks below read the world and the globals, no
    // longer the HUD.
    level.world.Step();
    EXPECT_EQ(level.world.scene().name(), "Loading");
    EXPECT_EQ(G::isDungeonModeActivated, c.after.challenge);
    EXPECT_EQ(G::currentDungeonLevel, c.after.challengeNumber);
    EXPECT_EQ(G::currentLevel, c.after.level);
    EXPECT_EQ(G::currentScene, c.after.scene);
    EXPECT_EQ(G::isLevelSelectionMenu, c.after.levelSelectionMenu);
  }
}

TEST_F(HudFlowTest, RejectingTheChallengeKeepsTheCompletedPanel) {
  Level level;
  // Both panels are opened by hand to tell the two routines apart: HideAllDialogs() closes 0 and
  // leaves 8, which RejectChallenge() then closes.
  level.panels[0]->SetActive(true);
  level.panels[8]->SetActive(true);
  level.hud->HideAllDialogs();  // the challenge panel lies outside the dialogs
  EXPECT_EQ(level.ActivePanels(), std::vector<int>{8});
  level.hud->RejectChallenge();
  EXPECT_TRUE(level.ActivePanels().empty());
}

TEST(OpenUrlTest, TakesOnlyWebAddresses) {
  test::TestWorld world;  // headless: accepted addresses launch nothing
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://example.com/kage/store/com.example.kage", true},
      {"HTTP://example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {"--help", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenUrl(c.url), c.accepted) << c.url;
}

}  // namespace
}  // namespace kage
