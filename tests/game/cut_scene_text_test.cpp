#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/offscreen_marker.h"
#include "engine/ui/text.h"
#include "fixtures/game_fixtures.h"
#include "game/frontend/cut_scene_controller.h"
#include "game/frontend/cut_scene_text.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"
#include "game/npc/enemy_wave_controller.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/weapons/aim_mark.h"
#include "hud_level.h"

namespace kage {
namespace {

using G = GameConstants;

// The HUD's level with a level object carrying a wave of one (idle) guard and,
// below it, the story camera with its (stand-in) animation.
struct StoryLevel {
  test::HudLevel level{false};
  EnemyAI* guard = nullptr;
  GameObject* camera = nullptr;
  Animator* animator = nullptr;
  CutSceneText* story = nullptr;

  StoryLevel() {
    test::TestWorld& w = level.world;
    GameObject* levelObject = w.Create("Level");
    guard = w.Create("Guard")->AddComponent<EnemyAI>();
    guard->SetEnabled(false);
    levelObject->AddComponent<EnemyWaveController>()->enemies.push_back(guard);
    camera = w.Create("StoryCamera", levelObject->transform());
    camera->tag = "CutSceneCamera";
    animator = camera->AddComponent<Animator>();
    animator->SetEnabled(false);
    story = camera->AddComponent<CutSceneText>();
    w.Step();
  }

  // The objective dismissed: no panel is up.
  void StartPlay() {
    level.hud->LevelObjective();
    level.hud->HideLevelObjective();
    level.world.Step();
  }
  Text& storyText() { return *level.cutSceneText; }
};

class CutSceneTextTest : public ::testing::Test {
 protected:
  test::SessionGuard session_;
};

TEST_F(CutSceneTextTest, TheRunStartsOnceWhenPlayBegins) {
  StoryLevel s;
  EXPECT_EQ(s.story->hud(), s.level.hud);
  s.level.world.StepSeconds(3.0);  // the objective is still to come: currentMeue 3
  EXPECT_FALSE(s.story->animationStarted());
  EXPECT_FALSE(s.animator->IsEnabled());
  EXPECT_TRUE(s.level.controls->activeSelf());

  s.StartPlay();
  EXPECT_TRUE(s.story->animationStarted());
  EXPECT_TRUE(s.animator->IsEnabled());
  EXPECT_FALSE(s.level.controls->activeSelf());

  // A pause and resume later does not start it again, nor bring the controls
  // (and a captured mouse) back over the story camera.
  s.level.hud->PauseLevel();
  s.level.hud->ResumeLevel();
  s.level.world.Step();
  EXPECT_TRUE(CutSceneText::Rolling());
  EXPECT_FALSE(s.level.controls->activeSelf());

  // Ended under a pause panel, it leaves the controls to the resume.
  s.level.hud->PauseLevel();
  s.story->BackToPlay();
  EXPECT_FALSE(CutSceneText::Rolling());
  EXPECT_FALSE(s.level.controls->activeSelf());
  s.level.hud->ResumeLevel();
  EXPECT_TRUE(s.level.controls->activeSelf());
}

// A pause and resume while the opening cutscene plays leaves no panel up, but
// play has not begun: the story camera waits for the objective's dismissal.
TEST_F(CutSceneTextTest, APauseDuringTheOpeningCutSceneDoesNotStartTheRun) {
  G::currentLevel = 2;
  StoryLevel s;
  GameObject* opening = s.level.world.Create("CutSceneController");
  opening->AddComponent<Animator>()->SetEnabled(false);
  auto* cut = opening->AddComponent<CutSceneController>();
  cut->cutScenes[2] = opening;
  s.level.world.StepSeconds(2.5);
  ASSERT_TRUE(CutSceneController::Playing());
  s.level.hud->PauseLevel();
  s.level.hud->ResumeLevel();
  s.level.world.StepSeconds(1.0);
  EXPECT_FALSE(s.story->animationStarted());

  cut->SkipCutScene();
  s.level.world.StepSeconds(0.5);
  EXPECT_FALSE(CutSceneController::Playing());
  ASSERT_EQ(G::currentGameState, GameState::LevelObjective);
  EXPECT_FALSE(s.story->animationStarted());
  s.StartPlay();
  EXPECT_TRUE(s.story->animationStarted());
}

// Lines of the level's row, or in a challenge of the challenge table, typed
// after 1 s at 0.1 s a letter, appended to what the box holds; 2.5 s after
// the last letter the box goes and is emptied.
TEST_F(CutSceneTextTest, ShowTextTypesTheLevelsOrTheChallengesLineIntoTheStoryBox) {
  struct Case {
    const char* what;
    int level;
    bool challenge;
    int id;
    std::string line;
  };
  const Case cases[] = {
      {"level 2, line 1", 2, false, 1, G::cutSceneTexts[2][1]},
      {"a challenge, line 0", 0, true, 0, G::cutSceneDungeonTexts[0]},
      {"a challenge has no line 1", 0, true, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::SessionGuard session;
    G::currentLevel = c.level;
    G::isDungeonModeActivated = c.challenge;
    StoryLevel s;
    s.level.story->SetActive(false);
    s.level.storyExtra->SetActive(false);
    s.storyText().SetText(">");
    s.story->showText(c.id);
    EXPECT_TRUE(s.level.story->activeSelf());
    s.level.world.StepSeconds(0.95);
    EXPECT_EQ(s.storyText().text, ">");
    s.level.world.StepSeconds(1.0 + 0.1 * static_cast<double>(c.line.size()));
    EXPECT_EQ(s.storyText().text, ">" + c.line);
    EXPECT_TRUE(s.level.story->activeSelf());
    s.level.world.StepSeconds(2.5);
    EXPECT_FALSE(s.level.story->activeSelf());
    EXPECT_EQ(s.storyText().text, "");
  }
}

// BackToPlay gives the controls back, ends the run and says so; in level 9
// and in challenges it also sends the wave of the level it sits in.
TEST_F(CutSceneTextTest, BackToPlayReleasesTheWaveOnlyInLevelNineAndChallenges) {
  struct Case {
    int level;
    bool challenge;
    int challengeNumber;
    bool wave;
    const char* log;
  };
  const Case cases[] = {
      {0, false, 0, false, "CutSceneCompleted:E1:Lvl:0"},
      {4, false, 0, false, "CutSceneCompleted:E1:Lvl:4"},
      {9, false, 0, true, "CutSceneCompleted:E1:Lvl:9"},
      {0, true, 2, true, "CutSceneCompleted:E1:Dungeon:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    test::SessionGuard session;
    G::currentLevel = c.level;
    G::isDungeonModeActivated = c.challenge;
    G::currentDungeonLevel = c.challengeNumber;
    StoryLevel s;
    s.StartPlay();
    s.story->showText(0);
    s.level.world.TakeLog();
    s.story->BackToPlay();
    EXPECT_FALSE(s.level.story->activeSelf());
    EXPECT_TRUE(s.level.controls->activeSelf());
    EXPECT_FALSE(s.camera->activeSelf());
    EXPECT_EQ(s.guard->isAlwaysTracking, c.wave);
    EXPECT_TRUE(s.level.world.LogContains(c.log));
    const std::string typed = s.storyText().text;
    s.level.world.StepSeconds(5.0);
    EXPECT_EQ(s.storyText().text, typed);  // its typing ended with it
  }
}

TEST_F(CutSceneTextTest, TheHudsSkipEndsTheRun) {
  G::currentLevel = 1;
  StoryLevel s;
  s.StartPlay();
  s.level.world.StepSeconds(2.0);
  AudioTrace::Clear();
  s.level.world.TakeLog();
  s.level.hud->SkikCutScene();
  EXPECT_FALSE(s.camera->activeSelf());
  EXPECT_TRUE(s.level.controls->activeSelf());
  EXPECT_TRUE(s.level.world.LogContains("CutSceneCompleted:E1:Lvl:1"));
  s.level.world.Step(3);
  EXPECT_EQ(s.level.ClipPlays("click"), 1);
  // Pressed again, with the camera gone, it only clicks.
  s.level.world.TakeLog();
  s.level.hud->SkikCutScene();
  EXPECT_FALSE(s.level.world.LogContains("CutSceneCompleted"));
}

// The bow's aim ring and a guard's edge arrow draw over play, not over a
// story view: gone while the opening cutscene or the story camera runs, back
// as soon as it ends.
TEST_F(CutSceneTextTest, TheAimRingAndTheGuardsEdgeArrowsGiveWayToTheStoryViews) {
  G::currentLevel = 2;
  StoryLevel s;
  test::TestWorld& w = s.level.world;
  GameObject* view = w.Create("Camera");
  view->tag = "MainCamera";
  view->AddComponent<Camera>();
  s.guard->transform()->SetPosition({0, 0, -10});  // behind the view: an arrow on the edge
  auto* edgeArrow = s.guard->gameObject()->AddComponent<OffscreenMarker>();
  s.level.AddHero();
  s.level.heroBody->SetKinematic(true);
  s.level.hero->baseState = BaseState::Combat;
  s.level.hero->weaponState = WeaponState::Bow;
  s.level.hero->transform()->SetPosition({0, 0, 2});
  auto* ring = s.level.hero->gameObject()->AddComponent<AimMark>();
  GameObject* opening = w.Create("CutSceneController");
  opening->AddComponent<Animator>()->SetEnabled(false);
  auto* cut = opening->AddComponent<CutSceneController>();
  cut->cutScenes[2] = opening;

  w.StepSeconds(1.0);  // the cutscene starts 2 s in
  EXPECT_TRUE(ring->visible());
  EXPECT_TRUE(edgeArrow->visible());
  w.StepSeconds(1.5);
  ASSERT_TRUE(CutSceneController::Playing());
  EXPECT_FALSE(ring->visible());
  EXPECT_FALSE(edgeArrow->visible());

  cut->SkipCutScene();
  w.StepSeconds(0.5);  // the objective is up: play, and the ring, wait for it
  EXPECT_TRUE(edgeArrow->visible());
  s.StartPlay();
  ASSERT_TRUE(s.story->animationStarted());
  w.Step();
  EXPECT_FALSE(ring->visible());
  EXPECT_FALSE(edgeArrow->visible());

  s.story->BackToPlay();
  w.Step();
  EXPECT_TRUE(ring->visible());
  EXPECT_TRUE(edgeArrow->visible());
}

}  // namespace
}  // namespace kage
