// The main menu's priest: walks to the hero, turns the menu's backdrop as he
// arrives, prays, and shows his two effects 3 s and 5 s after he stops.
#include "game/frontend/priest_menu_controller.h"

#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/stub_clips.h"
#include "fixtures/test_world.h"
#include "game/frontend/main_menus.h"

namespace kage {
namespace {

// Builds a small menu, a hero, a goal and a priest in code. Objects whose components depend on
// their children or fields stay inactive until they are complete, so nothing starts on a
// half-built stage.
struct MenuStage {
  explicit MenuStage(float startDistance) {
    GameObject* menu = world.Create("MainMenu");
    menu->SetActive(false);
    auto* menus = menu->AddComponent<MainMenus>();
    // Only a reference to the menu component is needed here, so its own logic is kept from
    // running.
    menus->SetEnabled(false);
    // Fills the child slots below kBackdropChild, so that the backdrop made next lands at exactly
    // that index. Creation order matters here, and also for Night and Dawn as children 0 and 1.
    for (int i = 0; i < PriestMenuController::kBackdropChild; ++i) world.Create("Panel", menu->transform());
    Transform* backdrop = world.Create("Backdrop", menu->transform())->transform();
    before = world.Create("Night", backdrop);
    after = world.Create("Dawn", backdrop);
    after->SetActive(false);
    menu->SetActive(true);

    GameObject* hero = world.Create("Ninja");
    hero->transform()->SetPosition({0, 0, 0});
    GameObject* goal = world.Create("PriestTarget");
    goal->transform()->SetPosition({1, 0, 0});
    for (GameObject*& e : effects) {
      e = world.Create("Effect");
      e->SetActive(false);
    }

    GameObject* p = world.Create("Priest");
    p->SetActive(false);
    // The distance is measured from the goal at x 1, not from the hero at x 0. A start distance of
    // 4 puts the priest at x 5, walking towards -X.
    p->transform()->SetPosition({1 + startDistance, 0, 0});
    auto* anim = p->AddComponent<Animation>();
    anim->clips = test::StubClips({"walking", "dua"}, {});
    anim->playAutomatically = false;
    priest = p->AddComponent<PriestMenuController>();
    priest->target = goal->transform();
    priest->speed = 1.0f;
    priest->mMainMenu = menus;
    priest->animations = {effects[0], effects[1]};
    // Activated only after the target, speed, menu and effects are set, so the controller finds
    // them when it starts.
    p->SetActive(true);
    anim->Play("walking");  // he enters walking
  }

  float Distance() const { return glm::distance(priest->transform()->position(), Vec3(1, 0, 0)); }
  std::string Clip() const { return test::PlayingClip(priest->animation()); }

  test::SessionGuard session;
  test::TestWorld world;
  GameObject* before = nullptr;
  GameObject* after = nullptr;
  GameObject* effects[2] = {nullptr, nullptr};
  PriestMenuController* priest = nullptr;
};

TEST(PriestMenuControllerTest, WalksUpTurnsTheBackdropAndPrays) {
  MenuStage stage(4.0f);
  stage.world.Step();
  ASSERT_EQ(stage.Clip(), "walking");
  // The backdrop must turn in the very step that brings him within 1.25 of the goal. At speed 1 he
  // gets there from 4 after about 2.75 s.
  while (stage.Distance() >= 1.25f) {
    EXPECT_TRUE(stage.before->activeSelf());
    stage.world.Step();
  }
  EXPECT_FALSE(stage.before->activeSelf());
  EXPECT_TRUE(stage.after->activeSelf());
  EXPECT_TRUE(stage.priest->isBGVisible);
  // About 0.25 units remain at speed 1, roughly 15 frames, so 60 is ample and ends the loop if he
  // fails to stop.
  int frames = 0;
  while (!stage.priest->isStopWalking && frames++ < 60) stage.world.Step();
  // He stops on the first frame at or inside distance 1, so he may overshoot by up to one frame's
  // walk, 1/60.
  EXPECT_NEAR(stage.Distance(), 1.0f, 1.0f / 60.0f + 1e-4f);
  EXPECT_EQ(stage.Clip(), "dua");
  EXPECT_NEAR(stage.priest->transform()->forward().x, -1.0f, 1e-3f);  // faced the way he walked
  const Vec3 stood = stage.priest->transform()->position();

  // The checks bracket the two delays: 2.9 s and 3.1 s around the first effect, then 5.1 s, just
  // past the second.
  stage.world.StepSeconds(2.9);
  EXPECT_FALSE(stage.effects[0]->activeSelf());
  stage.world.StepSeconds(0.2);
  EXPECT_TRUE(stage.effects[0]->activeSelf());
  EXPECT_FALSE(stage.effects[1]->activeSelf());
  stage.world.StepSeconds(2.0);
  EXPECT_TRUE(stage.effects[1]->activeSelf());
  EXPECT_LT(glm::distance(stage.priest->transform()->position(), stood), 1e-5f);
}

// 0.8 lies inside both the stopping distance of 1 and the backdrop's 1.25. Stopping wins: he prays
// and the effects still come, but the backdrop turns only for a priest who walks up.
TEST(PriestMenuControllerTest, APriestAlreadyBesideTheHeroPraysAtOnceAndTheBackdropStays) {
  MenuStage stage(0.8f);
  stage.world.Step(2);
  EXPECT_TRUE(stage.priest->isStopWalking);
  EXPECT_EQ(stage.Clip(), "dua");
  stage.world.StepSeconds(6.0);
  EXPECT_TRUE(stage.before->activeSelf());
  EXPECT_FALSE(stage.after->activeSelf());
  EXPECT_FALSE(stage.priest->isBGVisible);
  EXPECT_TRUE(stage.effects[1]->activeSelf());
}

}  // namespace
}  // namespace kage
