// The shipped cutscenes in the shipped level scene, played to their ends
// without a skip: the opening flies its lens and types every line of its
// level into its own bubble (never the story box), then the objective opens;
// after it the story camera types its lines into the story box and gives
// play back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/frontend/cut_scene_controller.h"
#include "game/npc/enemy_ai.h"
#include "game/npc/enemy_wave_controller.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {
namespace {

using G = GameConstants;

constexpr int kMaxFrames = 60 * 60;

struct Played {
  std::set<std::string> lines;  // texts seen whole in the field
  bool lensLed = false;         // the cutscene's lens was the view at some frame
  bool otherShown = false;      // the field that should stay still was shown
};

std::vector<std::string> Expected(const std::vector<std::string>& row) {
  std::vector<std::string> out;
  for (const std::string& s : row)
    if (!s.empty()) out.push_back(s);
  return out;
}

// Frames until `done`, noting the lines that appear whole in `field`.
Played Watch(test::TestWorld& world, const Text& field, const std::string& lens, const std::string& other,
             const std::vector<std::string>& lines, const std::function<bool()>& done) {
  Played p;
  for (int f = 0; f < kMaxFrames && !done(); ++f) {
    world.Step();
    for (const std::string& l : lines)
      if (field.text == l) p.lines.insert(l);
    const Camera* main = Camera::main();
    p.lensLed = p.lensLed || (main && main->gameObject()->Path() == lens);
    GameObject* o = world.scene().FindByPath(other);
    p.otherShown = p.otherShown || (o && o->activeInHierarchy());
  }
  return p;
}

TEST(CutSceneAssetsTest, EachLevelsCutSceneAndStoryCameraPlayToTheirEnds) {
  for (int level : {0, 1, 2, 3, 4, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    test::SessionGuard session;
    test::TestWorld world;
    G::currentLevel = level;
    SceneManager& sm = world.world().sceneManager();
    sm.RegisterScene("GamePlay", [](const std::string& n, int i, std::string& error) {
      return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/GamePlay.json", n, i, error);
    });
    world.TakeLog();
    ASSERT_TRUE(sm.LoadSceneNow("GamePlay"));
    for (const LogLine& line : world.TakeLog()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    Scene& scene = world.scene();
    HUD* hud = scene.FindByPath("/HUD")->GetComponent<HUD>();
    auto* controller = scene.FindByPath("/CutSceneController")->GetComponent<CutSceneController>();
    const Text& bubble = *scene.FindByPath("/HUD/CutSceneDialog/Text")->GetComponent<Text>();
    const Text& storyBox = *hud->cutSceneTxt.Get();
    ASSERT_NE(&bubble, &storyBox);

    const auto opening = Expected(controller->texts()[level]);
    const Played cut = Watch(world, bubble, "/CutSceneController/Lens", "/HUD/StoryBox", opening,
                             [] { return G::currentGameState == GameState::LevelObjective; });
    ASSERT_EQ(G::currentGameState, GameState::LevelObjective);
    EXPECT_EQ(cut.lines.size(), opening.size());
    EXPECT_TRUE(cut.lensLed);
    EXPECT_FALSE(cut.otherShown) << "the story box showed during the opening";
    EXPECT_FALSE(scene.FindByPath("/CutSceneController")->activeSelf());
    EXPECT_FALSE(scene.FindByPath("/HUD/SkipCutScene")->activeSelf());

    const std::string camera = "/Level" + std::to_string(level) + "/StoryCamera";
    hud->HideLevelObjective();
    world.TakeLog();
    const std::vector<std::string> story(G::cutSceneTexts[level].begin(), G::cutSceneTexts[level].end());
    const Played run = Watch(world, storyBox, camera + "/Lens", "/HUD/CutSceneDialog", Expected(story),
                             [&] { return !scene.FindByPath(camera)->activeSelf(); });
    EXPECT_FALSE(scene.FindByPath(camera)->activeSelf());
    EXPECT_EQ(run.lines.size(), Expected(story).size());
    EXPECT_TRUE(run.lensLed);
    EXPECT_FALSE(run.otherShown) << "the cutscene's bubble showed during the story camera";
    EXPECT_TRUE(world.LogContains("CutSceneCompleted:E1:Lvl:" + std::to_string(level)));
    EXPECT_TRUE(scene.FindByPath("/HUD/Controls")->activeSelf());
    // Play is back; in level 9 the story camera's end also sent the wave's first guard.
    EXPECT_EQ(G::currentGameState, GameState::GamePlay);
    if (level == 9) {
      const auto* wave = scene.FindByPath("/Level9")->GetComponent<EnemyWaveController>();
      ASSERT_NE(wave, nullptr);
      ASSERT_FALSE(wave->enemies.empty());
      EXPECT_TRUE(wave->enemies.front()->isAlwaysTracking);
      EXPECT_FALSE(wave->enemies.back()->isAlwaysTracking);
    }
  }
}

}  // namespace
}  // namespace kage
