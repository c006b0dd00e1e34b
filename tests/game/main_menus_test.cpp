/*
 * Runs the main menu from its scene file and checks what it does to the session state, the stored
 * preferences, the panels and the sound. A test first sets the GameConstants statics or stores a
 * key, then calls Open, because the opening menu reads them. After that it calls the menu
 * directly, clicks buttons or queues keys, and steps the world before checking most results. The
 * statics outlive a scene, so tests that open the menu in a loop set them again each round.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/key_value_store.h"
#include "engine/ui/button.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_world.h"
#include "game/audio/sound_manager.h"
#include "game/frontend/main_menus.h"
#include "game/frontend/priest_menu_controller.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

using G = GameConstants;

// The shipped main menu scene over a private prefs folder.
class MainMenusTest : public ::testing::Test {
 protected:
  // Declared first, so it is built before the world and the preferences folder and destroyed after
  // both.
  test::SessionGuard session_;
  // Call this before Open when the opening is meant to read the value.
  void Store(const char* key, int value) {
    KeyValueStore::Default().SetInt(key, value);
    KeyValueStore::Default().Save();
  }
  // Can be called again within a test to open the menu afresh; take the new pointer each time. The
  // load is checked with EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  MainMenus* Open() {
    SceneManager& sm = world.world().sceneManager();
    sm.RegisterScene("MainMenu", [](const std::string& n, int i, std::string& error) {
      return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/MainMenu.json", n, i, error);
    });
    // This Loading scene is empty, so nothing in it moves on to the target and a test can still
    // find it active after the switch.
    for (const char* name : {"Loading"})
      sm.RegisterScene(name, [](const std::string& n, int i, std::string&) { return std::make_unique<Scene>(n, i); });
    EXPECT_TRUE(sm.LoadSceneNow("MainMenu"));
    world.Step();
    return world.scene().FindByPath("/MainMenu")->GetComponent<MainMenus>();
  }
  // Needs the object and all its parents to be active. A missing path also gives false, so a false
  // result does not prove that the object exists.
  bool Shown(const std::string& path) {
    GameObject* o = world.scene().FindByPath(path);
    return o && o->activeInHierarchy();
  }
  // Levels count from 0 but their objects from 1: level 4 looks at Level5/Lock. The selection
  // panel must be open, or every level reads as unlocked.
  bool Locked(int level) { return Shown("/MainMenu/LevelSelectionPanel/Levels/Level" + std::to_string(level + 1) + "/Lock"); }

  test::TestWorld world;
  test::PrefsDir prefs_{"menu"};
};

TEST_F(MainMenusTest, FirstOpeningTakesTheStoredLevelClampedIntoRange) {
  struct Case {
    int stored;
    int level;
  };
  // One value lies in range and one beyond each end: 42 comes down to the last level and -5 goes
  // up to 0.
  for (const Case c : {Case{3, 3}, Case{42, G::Total_Levels_In_Game - 1}, Case{-5, 0}}) {
    SCOPED_TRACE(c.stored);
    // Makes each round a first opening again; otherwise the round before would keep the stored key
    // from being read.
    G::ResetForTests();
    Store(G::kUnlockedLevelKey, c.stored);
    world.TakeLog();
    Open();
    EXPECT_EQ(G::unlockedLevel, c.level);
    EXPECT_EQ(G::currentLevel, c.level);
    EXPECT_TRUE(world.LogContains("CL:" + std::to_string(c.level)));
    EXPECT_TRUE(Shown("/MainMenu/MainPanel"));
    EXPECT_FALSE(Shown("/MainMenu/LevelSelectionPanel"));
  }
}

TEST_F(MainMenusTest, UnlockedLevelsLoseTheirLockAndALaterOpeningKeepsMemory) {
  // The stored 2 differs from the 4 in memory on purpose. If the menu read the key here, levels 3
  // and 4 would show as locked and the loop below would fail.
  Store(G::kUnlockedLevelKey, 2);
  G::isGamePlayVisited = true;  // a later opening: the stored key is not read again
  G::unlockedLevel = 4;
  G::isLevelSelectionMenu = true;
  MainMenus* menu = Open();
  ASSERT_NE(menu, nullptr);
  // Opening the menu uses up the request for the level selection, so the next opening does not
  // repeat it.
  EXPECT_FALSE(G::isLevelSelectionMenu);
  EXPECT_FALSE(Shown("/MainMenu/MainPanel"));
  for (int level = 0; level < G::Total_Levels_In_Game; ++level) {
    EXPECT_EQ(Locked(level), level > 4) << level;
    GameObject* button = world.scene().FindByPath("/MainMenu/LevelSelectionPanel/Levels/Level" + std::to_string(level + 1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetComponent<Button>()->interactable, level <= 4) << "a locked level's button does nothing";
  }

  menu->BackKeyPressed();  // from the level selection: back to the main panel
  EXPECT_TRUE(Shown("/MainMenu/MainPanel"));
  EXPECT_FALSE(world.runtime().quitRequested());
  menu->BackKeyPressed();  // from the main panel: asks first
  EXPECT_TRUE(Shown("/MainMenu/QuitConfirm"));
  EXPECT_FALSE(world.runtime().quitRequested());
}

TEST_F(MainMenusTest, PlayLevelTakesOnlyAnUnlockedIndexAndGoesThroughLoading) {
  struct Case {
    int select;
    int current;
  };
  // With levels up to 3 unlocked, 2 is accepted, while -1 and 5 leave currentLevel at 1. A refused
  // index still starts the game, on the level already current.
  for (const Case c : {Case{2, 2}, Case{-1, 1}, Case{5, 1}}) {
    SCOPED_TRACE(c.select);
    G::isGamePlayVisited = true;
    G::unlockedLevel = 3;
    G::currentLevel = 1;
    MainMenus* menu = Open();
    menu->PlayLevel(c.select);
    EXPECT_EQ(G::currentLevel, c.current);
    EXPECT_EQ(G::currentScene, G::GAMEPLAY_SCREEN);
    world.Step();
    EXPECT_EQ(world.world().sceneManager().activeScene()->name(), "Loading");
  }
}

TEST_F(MainMenusTest, RateUsIsStoredAtOnceAndHidesTheButtonNextTime) {
  MainMenus* menu = Open();
  EXPECT_TRUE(Shown("/MainMenu/MainPanel/RateUsButton"));
  menu->RateUs();
  // Reads the preferences before the menu opens again, so the value must have been written by
  // RateUs itself. The default of 0 cannot pass for it.
  EXPECT_EQ(prefs_.Stored(G::kRateUsKey, 0), 1);
  Open();
  EXPECT_FALSE(Shown("/MainMenu/MainPanel/RateUsButton"));
}

TEST_F(MainMenusTest, EveryWayBackClicksOnceBeforeItActs) {
  // Open loads a new scene, and the sound manager has to survive that load for the clicks to be
  // played.
  DontDestroyOnLoad(test::MakeSoundManager(world)->gameObject());
  G::isGamePlayVisited = true;
  G::isLevelSelectionMenu = true;
  MainMenus* menu = Open();
  auto press = [&](const std::string& button) {
    world.scene().FindByPath("/MainMenu/" + button)->GetComponent<Button>()->Click();
  };
  auto escape = [&] {
    world.input().Queue({InputEvent::Kind::KeyDown, "Escape"});
    world.Step();
    // The release is only queued; the Step(30) that follows each case delivers it, so the key is
    // up before the next case.
    world.input().Queue({InputEvent::Kind::KeyUp, "Escape"});
  };
  struct Case {
    const char* how;
    std::function<void()> back;
    bool fromLevelSelection;
  };
  const Case cases[] = {
      {"back key on the level selection", escape, true},
      {"back button", [&] { press("LevelSelectionPanel/BackButton"); }, true},
      {"quit button", [&] { press("MainPanel/QuitButton"); }, false},
      {"back key on the main panel", escape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case leaves the main panel showing, so the second one must go back to the level
    // selection first. The last two start from the main panel as it stands.
    if (c.fromLevelSelection && !Shown("/MainMenu/LevelSelectionPanel")) menu->PlayGame();
    world.Step(30);  // the click of getting there is over
    AudioTrace::Clear();
    c.back();
    world.Step(30);
    int clicks = 0;
    // The comparison adds 1 for each matching event and 0 otherwise, so a doubled click would give
    // 2.
    for (const AudioEvent& e : AudioTrace::Peek()) clicks += e.event == "play" && e.clip == "click";
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Shown("/MainMenu/MainPanel"));
    EXPECT_EQ(Shown("/MainMenu/QuitConfirm"), !c.fromLevelSelection);
    EXPECT_FALSE(world.runtime().quitRequested());
    // Closed directly rather than with the back key, so the next case starts from a plain main
    // panel.
    world.scene().FindByPath("/MainMenu/QuitConfirm")->SetActive(false);
  }
}

// Quitting from the main panel asks first; the back key again, or Cancel, stays.
TEST_F(MainMenusTest, QuitAsksFirstAndTheBackKeyAgainCancels) {
  Open();
  // Steps after both press and release, so a second tap of the same key arrives as a new press.
  auto tap = [&](const char* key) {
    world.input().Queue({InputEvent::Kind::KeyDown, key});
    world.Step();
    world.input().Queue({InputEvent::Kind::KeyUp, key});
    world.Step();
  };
  auto press = [&](const std::string& button) {
    world.scene().FindByPath("/MainMenu/" + button)->GetComponent<Button>()->Click();
    world.Step();
  };
  struct Case {
    const char* how;
    std::function<void()> ask, answer;
    bool quits;
  };
  // The quit comes last: the runtime cannot take it back.
  const Case cases[] = {
      {"back key, then Cancel", [&] { tap("Escape"); }, [&] { press("QuitConfirm/Box/NoButton"); }, false},
      {"Quit button, then the back key", [&] { press("MainPanel/QuitButton"); }, [&] { tap("Escape"); }, false},
      {"back key, then Quit", [&] { tap("Escape"); }, [&] { press("QuitConfirm/Box/YesButton"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.ask();
    EXPECT_TRUE(Shown("/MainMenu/QuitConfirm"));
    EXPECT_TRUE(Shown("/MainMenu/MainPanel"));
    EXPECT_FALSE(world.runtime().quitRequested());
    c.answer();
    EXPECT_EQ(world.runtime().quitRequested(), c.quits);
    // After a confirmed quit only the request is checked, not whether the question is still on
    // screen.
    if (!c.quits) {
      EXPECT_FALSE(Shown("/MainMenu/QuitConfirm"));
    }
  }
}

// The stage behind the panels: the priest walks in, the backdrop (child 8)
// turns from night to dawn, he prays and the hero's blessing shows.
TEST_F(MainMenusTest, ThePriestWalksUpToTheHeroAndTheBackdropTurnsToDawn) {
  Open();
  GameObject* priest = world.scene().FindByPath("/MainMenu/Priest");
  ASSERT_TRUE(priest);
  auto* walker = priest->GetComponent<PriestMenuController>();
  ASSERT_TRUE(walker);
  // The controller finds the backdrop by child index, so reordering the children of MainMenu in
  // the scene file would fail here first.
  EXPECT_EQ(world.scene().FindByPath("/MainMenu")->transform()->GetChild(PriestMenuController::kBackdropChild)->gameObject()->name,
            "Backdrop");
  EXPECT_TRUE(Shown("/MainMenu/Backdrop/Night"));
  EXPECT_FALSE(Shown("/MainMenu/Backdrop/Dawn"));
  world.StepSeconds(8.0);
  EXPECT_TRUE(walker->isStopWalking);
  EXPECT_FALSE(Shown("/MainMenu/Backdrop/Night"));
  EXPECT_TRUE(Shown("/MainMenu/Backdrop/Dawn"));
  // The halo must still be hidden at 8 seconds and visible by 13.5, which pins the blessing after
  // the walk and the dawn.
  EXPECT_FALSE(Shown("/MainMenu/Blessings/BlessingHalo"));
  world.StepSeconds(5.5);
  EXPECT_TRUE(Shown("/MainMenu/Blessings/BlessingGlow"));
  EXPECT_TRUE(Shown("/MainMenu/Blessings/BlessingHalo"));
}

}  // namespace
}  // namespace kage
