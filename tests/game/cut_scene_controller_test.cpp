/*
 * Drives a CutSceneController through simulated time in a small level built in code, with the
 * tests making the calls that the cutscene's animation and the skip button would make. Tests that
 * build the level set G::currentLevel first, because the fixture files the cutscene under that
 * index, then step the world and read active flags, animator switches, typed text, game state and
 * the audio trace. The path followed is a two-second wait, then either the objective at once or a
 * cutscene whose lines come one call at a time, and at the end a skip that opens the objective.
 * Times are checked by stepping to just short of a moment and then just past it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fixtures/game_fixtures.h"
#include "game/frontend/cut_scene_controller.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "hud_level.h"

namespace kage {
namespace {

using G = GameConstants;

// The HUD's level with the opening cutscene's own pieces: a dialog bubble
// apart from the story box, a skip button, two play controls and the
// controller's object with its (stand-in) animation.
struct CutSceneLevel {
  test::HudLevel level{false};
  GameObject* dialog = nullptr;
  Text* dialogText = nullptr;
  Animator* dialogAnimator = nullptr;
  std::vector<GameObject*> controls;
  GameObject* skip = nullptr;
  GameObject* object = nullptr;
  Animator* animator = nullptr;
  CutSceneController* controller = nullptr;

  // hasCutScene decides only whether the current level's slot is filled. G::currentLevel must
  // already be set and lie within 0 to 9, as cutScenes has ten slots.
  explicit CutSceneLevel(bool hasCutScene) {
    test::TestWorld& w = level.world;
    dialog = w.Create("CutSceneDialog", level.hud->transform());
    // Zero is the size the bubble must return to when it hides; the typing test stretches it and
    // checks for that reset.
    dialog->AddComponent<RectTransform>()->sizeDelta = Vec2(0.0f);
    dialogAnimator = dialog->AddComponent<Animator>();
    // Both animators begin disabled, so a later IsEnabled() shows that the controller switched
    // them on.
    dialogAnimator->SetEnabled(false);
    dialogText = w.Create("Text", dialog->transform())->AddComponent<Text>();
    dialog->SetActive(false);
    for (const char* name : {"Joystick", "Attack"}) {
      controls.push_back(w.Create(name));
      // Hidden at the start, so ControlsShown() turning true can only come from the controller's
      // side.
      controls.back()->SetActive(false);
    }
    skip = w.Create("Skip");
    skip->SetActive(false);

    object = w.Create("CutSceneController");
    animator = object->AddComponent<Animator>();
    animator->SetEnabled(false);
    controller = object->AddComponent<CutSceneController>();
    // The references are wired before the world first steps, which is when the controller starts.
    // mHUD is left out here because the controller fills it at its start.
    for (GameObject* c : controls) controller->otherControls.push_back(c);
    controller->cutSceneDialog = dialog;
    controller->skipBtn = skip;
    controller->cutSceneTxt = dialogText;
    // The object has no animation of its own, so no line comes by itself; the tests call
    // showNextCutSceneText.
    if (hasCutScene) controller->cutScenes[G::currentLevel] = w.Create("LevelCutScene");
  }

  void Seconds(double s) { level.world.StepSeconds(s); }
  bool ObjectiveUp() const { return level.panels[3]->activeSelf(); }
  // False means at least one control is hidden, not that both are; the last test checks them one
  // by one.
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

TEST_F(CutSceneControllerTest, DefaultsAndRegisteredNames) {
  // Built without a game object or a world, so these are the values the constructor leaves, before
  // any start.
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

  // The lookups go by exact string, odd spellings included, so renaming a registered member fails
  // here.
  const TypeInfo* info = TypeRegistry::Find("CutSceneController");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"mHUD", "cutScenes", "otherControls", "cutSceneDialog", "skipBtn", "cutSceneTxt",
                        "currentTextID", "letterDelay", "isCutSceneSkiped", "cutSceneTexts"})
    EXPECT_NE(info->FindField(f), nullptr) << f;
  // The cutscene animations reach these as events, the skip button by name.
  for (const char* m : {"showNextCutSceneText", "ShowCutSceneDialog", "SkipCutScene", "HideAndShowOtherControls"})
    EXPECT_NE(info->FindMethod(m), nullptr) << m;
}

TEST_F(CutSceneControllerTest, ALevelWithoutACutSceneShowsItsObjectiveAfterTwoSeconds) {
  G::currentLevel = 6;
  CutSceneLevel s(false);
  s.level.world.Step();  // the controller starts
  EXPECT_EQ(s.controller->mHUD.Get(), s.level.hud);
  // With the step above this stays just short of two seconds; the next 0.1 s crosses it.
  s.Seconds(1.95);
  EXPECT_FALSE(s.ObjectiveUp());
  EXPECT_FALSE(s.ControlsShown());
  s.Seconds(0.1);
  EXPECT_TRUE(s.ObjectiveUp());
  EXPECT_EQ(G::currentGameState, GameState::LevelObjective);
  EXPECT_TRUE(s.ControlsShown());
  s.Seconds(5.0);
  EXPECT_FALSE(s.skip->activeSelf());
  EXPECT_FALSE(s.animator->IsEnabled());
  EXPECT_TRUE(s.controller->isActiveAndEnabled());  // such a level never deactivates it
}

TEST_F(CutSceneControllerTest, ACutSceneStartsTwoSecondsInWithMusicSkipAndTheLevelsAnimation) {
  G::currentLevel = 3;
  CutSceneLevel s(true);
  s.level.world.Step();
  s.Seconds(1.95);
  EXPECT_FALSE(s.skip->activeSelf());
  EXPECT_FALSE(s.animator->IsEnabled());
  s.Seconds(0.1);
  EXPECT_TRUE(s.skip->activeSelf());
  EXPECT_TRUE(s.animator->IsEnabled());
  // The whole list is compared, so a second start of the music would fail too.
  EXPECT_EQ(s.level.MusicPlayed(), std::vector<std::string>{"cutScene"});
  EXPECT_FALSE(s.ControlsShown());
  EXPECT_FALSE(s.ObjectiveUp());
  // The state stays GamePlay while the cutscene runs, so the state alone does not tell a cutscene
  // from play.
  EXPECT_EQ(G::currentGameState, GameState::GamePlay);
}

TEST_F(CutSceneControllerTest, ALineTypesIntoTheBubbleLetterByLetterAndTheBubbleHidesAfterItsDelay) {
  G::currentLevel = 0;
  CutSceneLevel s(true);
  s.Seconds(2.1);
  const std::string& line = s.controller->texts()[0][0];
  // Leftover text shows that a new line empties the field at once, a second before its first
  // letter.
  s.dialogText->SetText("old");
  s.controller->showNextCutSceneText(6.0f);
  EXPECT_EQ(s.controller->currentTextIDValue(), 1);
  EXPECT_TRUE(s.dialog->activeSelf());
  EXPECT_TRUE(s.dialogAnimator->IsEnabled());
  EXPECT_EQ(s.dialogText->text, "");
  s.Seconds(0.95);
  EXPECT_EQ(s.dialogText->text, "");
  s.Seconds(0.3);  // 1.25 s: the first letter at 1 s, then one each 0.05 s
  // Letters at 1.00, 1.05 and so on to 1.25 s make about six; the range leaves room for frame
  // steps.
  EXPECT_GE(s.dialogText->text.size(), 4u);
  EXPECT_LE(s.dialogText->text.size(), 7u);
  // rfind from position 0 gives 0 only when the typed text is a prefix of the line.
  EXPECT_EQ(line.rfind(s.dialogText->text, 0), 0u);
  EXPECT_GT(s.level.ClipPlays("typing"), 0);
  s.Seconds(4.0);
  EXPECT_EQ(s.dialogText->text, line);
  s.dialog->GetComponent<RectTransform>()->sizeDelta = Vec2(640, 112);  // as its animation leaves it
  // 0.95 + 0.3 + 4.0 + 0.8 = 6.05 s since the call, just past the 6 s delay given to it.
  s.Seconds(0.8);  // 6 s after the line
  EXPECT_FALSE(s.dialog->activeSelf());
  EXPECT_FALSE(s.dialogAnimator->IsEnabled());
  EXPECT_EQ(s.dialog->GetComponent<RectTransform>()->sizeDelta, Vec2(0.0f));
  EXPECT_TRUE(s.object->activeSelf());  // a hidden line is not the end
  EXPECT_FALSE(s.ObjectiveUp());
}

// Level 2 has one line; the animation's call for a second types nothing, yet
// the bubble still comes up and goes down after its delay.
TEST_F(CutSceneControllerTest, LevelTwosMissingSecondLineStillShowsAndHidesTheBubble) {
  G::currentLevel = 2;
  CutSceneLevel s(true);
  s.Seconds(2.1);
  s.controller->showNextCutSceneText(4.5f);
  s.Seconds(4.7);
  EXPECT_FALSE(s.dialog->activeSelf());
  s.controller->showNextCutSceneText(2.0f);
  // The index moves on even when there is nothing to type.
  EXPECT_EQ(s.controller->currentTextIDValue(), 2);
  EXPECT_TRUE(s.dialog->activeSelf());
  // Past the 1 s at which a first letter would come, but short of the 2 s delay; the 0.7 s below
  // brings it to 2.2 s.
  s.Seconds(1.5);
  EXPECT_EQ(s.dialogText->text, "");
  EXPECT_TRUE(s.dialog->activeSelf());
  s.Seconds(0.7);
  EXPECT_FALSE(s.dialog->activeSelf());
}

// The skip at any moment: about 0.2 s later the objective opens, the bubble
// is down, the controller's object is off and no letter is typed after it.
TEST_F(CutSceneControllerTest, SkipAtAnyMomentLeadsToTheObjectiveWithNoFurtherLine) {
  struct Case {
    const char* when;
    double skipAt;  // seconds after the first line's event (at 2.5 s)
  };
  for (const Case& c : {Case{"before the first line", -0.3}, Case{"mid-line", 2.0}, Case{"after the last line", 14.0}}) {
    SCOPED_TRACE(c.when);
    test::SessionGuard session;
    G::currentLevel = 0;
    CutSceneLevel s(true);
    // Only the negative case shortens this wait: 2.5 - 0.3 = 2.2 s, when the cutscene is running
    // but no line has been called for.
    s.Seconds(2.5 + std::min(c.skipAt, 0.0));
    // The animation's events, as the level's cutscene places them.
    if (c.skipAt >= 0.0) {
      s.controller->showNextCutSceneText(5.0f);
      // Mid-line waits 2 s here. The last case waits 5.5 s, so the first bubble is gone after its
      // 5 s, then calls a second line and waits 14 - 5.5 = 8.5 s, long past that bubble's end too.
      s.Seconds(std::min(c.skipAt, 5.5));
      if (c.skipAt > 5.5) {
        s.controller->showNextCutSceneText(5.0f);
        s.Seconds(c.skipAt - 5.5);
      }
    }
    const std::string typed = s.dialogText->text;
    if (c.skipAt == 2.0) {
      EXPECT_FALSE(typed.empty());
      EXPECT_NE(typed, s.controller->texts()[0][0]);  // still typing
    }
    s.level.world.Step();
    // Cleared just before the skip, so the click counted below is the skip's own.
    AudioTrace::Clear();
    s.controller->SkipCutScene();
    EXPECT_FALSE(s.skip->activeSelf());
    EXPECT_TRUE(s.controller->cutSceneSkipped());
    // 0.15 s and then 0.25 s after the skip bracket the 0.2 s wait before the objective.
    s.Seconds(0.15);
    EXPECT_EQ(s.level.ClipPlays("click"), 1);
    EXPECT_FALSE(s.ObjectiveUp());
    s.Seconds(0.1);
    EXPECT_TRUE(s.ObjectiveUp());
    EXPECT_EQ(G::currentGameState, GameState::LevelObjective);
    EXPECT_FALSE(s.object->activeSelf());
    EXPECT_FALSE(s.dialog->activeSelf());
    const std::string atEnd = s.dialogText->text;
    // A few letters may still be added before the ending, but what was typed must not be replaced
    // or emptied.
    EXPECT_EQ(atEnd.rfind(typed, 0), 0u);
    AudioTrace::Clear();
    s.Seconds(5.0);
    EXPECT_EQ(s.dialogText->text, atEnd);
    EXPECT_EQ(s.level.ClipPlays("typing"), 0);
    EXPECT_FALSE(s.dialog->activeSelf());
  }
}

// The button and the animation's last event may both end it: one ending only.
TEST_F(CutSceneControllerTest, ASecondSkipChangesNothing) {
  G::currentLevel = 1;
  CutSceneLevel s(true);
  s.Seconds(3.0);
  s.controller->SkipCutScene();
  s.Seconds(0.05);
  // Clearing between the two skips drops the cutscene's music and the first click. It has to come
  // before the objective opens, about 0.2 s after the first skip, or the objective's music would
  // be lost as well.
  AudioTrace::Clear();
  s.controller->SkipCutScene();
  s.Seconds(0.5);
  EXPECT_EQ(s.level.ClipPlays("click"), 0);
  EXPECT_TRUE(s.ObjectiveUp());
  EXPECT_EQ(s.level.MusicPlayed(), std::vector<std::string>{"dialog"});  // the objective's music, once
}

TEST_F(CutSceneControllerTest, HideAndShowOtherControls) {
  G::currentLevel = 0;
  CutSceneLevel s(false);
  // No step is taken before the call: the method acts directly on otherControls, true showing them
  // and false hiding them.
  s.controller->HideAndShowOtherControls(true);
  EXPECT_TRUE(s.ControlsShown());
  s.controller->HideAndShowOtherControls(false);
  for (GameObject* c : s.controls) EXPECT_FALSE(c->activeSelf());
}

}  // namespace
}  // namespace kage
