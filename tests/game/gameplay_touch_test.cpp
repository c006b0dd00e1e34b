// The shipped level scene played by touch alone: a tap dismisses the
// objective, dragging the on-screen stick walks the hero, the attack buttons
// reach him as the virtual buttons he reads.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/touch_stick.h"
#include "engine/ui/ui_system.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/story_skips.h"
#include "fixtures/test_world.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

using G = GameConstants;
using K = PointerEvent::Kind;

class GameplayTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    G::currentLevel = 0;
    SceneManager& sm = world.world().sceneManager();
    sm.RegisterScene("GamePlay", [](const std::string& n, int i, std::string& error) {
      return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/GamePlay.json", n, i, error);
    });
    ASSERT_TRUE(sm.LoadSceneNow("GamePlay"));
    hero = world.scene().FindByPath("/Ninja")->GetComponent<HeroCtrl>();
    ASSERT_NE(hero, nullptr);
  }

  UiSystem& ui() { return *UiSystem::Current(); }
  Vec2 Centre(const std::string& path) {
    const RectTransform* r = world.scene().FindByPath(path)->GetComponent<RectTransform>();
    return (r->screenMin() + r->screenMax()) * 0.5f;
  }
  void Tap(Vec2 p) {
    ui().QueuePointer({K::Down, 0, p.x, p.y});
    ui().QueuePointer({K::Up, 0, p.x, p.y});
    world.Step();
  }

  test::SessionGuard session_;
  test::TestWorld world;
  HeroCtrl* hero = nullptr;
};

TEST_F(GameplayTouchTest, TapDragAndPressPlayTheLevel) {
  const auto frame = [this] { world.Step(); };
  ASSERT_TRUE(test::ToTheObjective(world.scene(), frame));
  Tap(Centre("/HUD/Panels/Objective/PlayButton"));
  ASSERT_EQ(G::currentGameState, GameState::GamePlay);
  test::SkipStoryCamera(frame);

  // Push the stick's knob a full radius up and hold it.
  const Vec2 stick = Centre("/HUD/Controls/LeftStick");
  const float radius = world.scene().FindByPath("/HUD/Controls/LeftStick")->GetComponent<TouchStick>()->radius;
  const float startZ = hero->transform()->position().z;
  ui().QueuePointer({K::Down, 1, stick.x, stick.y});
  ui().QueuePointer({K::Move, 1, stick.x, stick.y - radius});  // screen y grows downward
  world.StepSeconds(1.0);
  EXPECT_GT(hero->v, 0.9f);
  EXPECT_GT(hero->transform()->position().z - startZ, 2.0f);

  // A second finger on the punch button while the first still steers.
  const Vec2 punch = Centre("/HUD/Controls/PunchButton");
  ui().QueuePointer({K::Down, 2, punch.x, punch.y});
  world.Step();
  EXPECT_TRUE(hero->input().doAtk1Down);
  EXPECT_TRUE(hero->input().doAtk1);
  ui().QueuePointer({K::Up, 2, punch.x, punch.y});
  ui().QueuePointer({K::Up, 1, stick.x, stick.y - radius});
  world.Step(3);
  EXPECT_FALSE(hero->input().doAtk1);
}

}  // namespace
}  // namespace kage
