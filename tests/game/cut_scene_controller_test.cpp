#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/audio/sound_manager.h"
#include "game/frontend/cut_scene_controller.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {
namespace {

using G = GameConstants;


// A level scene with the HUD (controls group, panels 0..8, story box) and a
// cutscene object whose controller is added after the HUD has started.
struct Level {
  test::TestWorld world;
  HUD* hud = nullptr;
  std::vector<GameObject*> panels;
  std::vector<GameObject*> controls;
  GameObject* skip = nullptr;
  GameObject* cutSceneObject = nullptr;
  CutSceneController* controller = nullptr;

  explicit Level(bool levelHasCutScene) {
    test::MakeSoundManager(world);

    GameObject* root = world.Create("HUD");
    root->tag = "HUD";
    world.Create("Controls", root->transform());
    GameObject* container = world.Create("Panels", root->transform());
    world.Create("StoryBox", root->transform());
    for (int k = 0; k <= 8; ++k) {
      panels.push_back(world.Create("Panel" + std::to_string(k), container->transform()));
      panels.back()->SetActive(false);
    }
    container->SetActive(false);
    hud = root->AddComponent<HUD>();
    hud->objectiveTxt = world.Create("ObjectiveText", panels[3]->transform())->AddComponent<Text>();
    world.Step();

    cutSceneObject = world.Create("CutScene");
    for (const char* name : {"Joystick", "Attack"}) {
      controls.push_back(world.Create(name));
      controls.back()->SetActive(false);
    }
    skip = world.Create("Skip");
    skip->SetActive(false);
    controller = cutSceneObject->AddComponent<CutSceneController>();
    for (GameObject* c : controls) controller->otherControls.push_back(c);
    controller->skipBtn = skip;
    if (levelHasCutScene) controller->cutScenes[G::currentLevel] = world.Create("LevelCutScene");
  }

  bool ObjectiveUp() const { return panels[3]->activeSelf(); }
  bool ControlsShown() const {
    for (GameObject* c : controls)
      if (!c->activeSelf()) return false;
    return true;
  }
};

class CutSceneControllerTest : public ::testing::Test {
 protected:
  test::SessionGuard session_;
};

TEST_F(CutSceneControllerTest, DefaultsAndRegisteredFields) {
  CutSceneController c;
  EXPECT_EQ(c.cutScenes.size(), 10u);
  for (const auto& e : c.cutScenes) EXPECT_FALSE(e);
  EXPECT_EQ(c.currentTextIDValue(), 0);
  EXPECT_FLOAT_EQ(c.letterDelaySeconds(), 0.05f);
  EXPECT_FALSE(c.cutSceneSkipped());
  ASSERT_EQ(c.texts().size(), 10u);
  for (const auto& row : c.texts()) EXPECT_EQ(row.size(), 4u);
  EXPECT_EQ(c.texts()[2][0], "Kill the Captain guards because they protects the king!");
  EXPECT_EQ(c.texts()[2][1], "");
  EXPECT_EQ(c.texts()[6][2], "Priest is waiting for your help!");
  EXPECT_EQ(c.texts()[9][0], "Its time to say - Do or Die! Kill the King!");

  const TypeInfo* info = TypeRegistry::Find("CutSceneController");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"mHUD", "cutScenes", "otherControls", "cutSceneDialog", "skipBtn", "cutSceneTxt",
                        "currentTextID", "letterDelay", "isCutSceneSkiped", "cutSceneTexts"})
    EXPECT_NE(info->FindField(f), nullptr) << f;
}

// Until cutscene playback exists, a level with a cutscene goes on like one
// without, so neither is ever left without its objective.
TEST_F(CutSceneControllerTest, ObjectiveOpensTwoSecondsAfterStart) {
  for (bool hasCutScene : {false, true}) {
    SCOPED_TRACE(hasCutScene);
    G::currentLevel = 3;
    Level level(hasCutScene);
    level.world.TakeLog();
    level.world.Step();  // the controller starts
    EXPECT_EQ(level.controller->mHUD.Get(), level.hud);
    level.world.Step(119);
    EXPECT_FALSE(level.ObjectiveUp());
    EXPECT_FALSE(level.ControlsShown());
    level.world.Step();  // 120 frames after the start frame
    EXPECT_TRUE(level.ObjectiveUp());
    EXPECT_EQ(G::currentGameState, GameState::LevelObjective);
    EXPECT_TRUE(level.ControlsShown());
    EXPECT_EQ(level.world.LogContains("cutscene playback comes later"), hasCutScene);

    level.world.StepSeconds(5.0);
    EXPECT_FALSE(level.skip->activeSelf());
    EXPECT_TRUE(level.cutSceneObject->activeSelf());
    EXPECT_TRUE(level.controller->isActiveAndEnabled());
  }
}

TEST_F(CutSceneControllerTest, HideAndShowOtherControls) {
  G::currentLevel = 0;
  Level level(false);
  level.controller->HideAndShowOtherControls(true);
  EXPECT_TRUE(level.ControlsShown());
  level.controller->HideAndShowOtherControls(false);
  for (GameObject* c : level.controls) EXPECT_FALSE(c->activeSelf());
}

}  // namespace
}  // namespace kage
