// The interface's small animation behaviours on a code-built canvas at the
// reference size (one canvas unit = one screen pixel).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_system.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/frontend/ui_anim/arrow_animations.h"
#include "game/frontend/ui_anim/bright_up.h"
#include "game/frontend/ui_anim/button_animation.h"
#include "game/frontend/ui_anim/dialog_animation.h"
#include "game/frontend/ui_anim/disable_me.h"
#include "game/frontend/ui_anim/level_animation.h"

namespace kage {
namespace {

// At 1280 x 720 a centred box has its pivot at (640, 360), and the edge and exit positions below
// are worked out from these two numbers.
constexpr float kW = 1280.0f, kH = 720.0f;

// Each test builds an inactive box, adds the behaviour under test, then activates the box and
// steps the world to sample it at chosen moments.
class UiAnimationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes every draw from Random repeat from run to run, so a failing sequence can
    // be reproduced.
    Random::InitState(11);
    canvas_ = world.Create("Canvas");
    canvas_->AddComponent<Canvas>();
    UiSystem::Current()->SetScreenSize(static_cast<int>(kW), static_cast<int>(kH));
  }
  // A centred box, inactive until a test shows it.
  GameObject* Box(const std::string& name, Vec2 size = {400, 300}) {
    GameObject* o = world.Create(name, canvas_->transform());
    auto* r = o->AddComponent<RectTransform>();
    // With anchors and pivot all at the centre, a local position of zero is the middle of the
    // canvas.
    r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
    r->sizeDelta = size;
    // Being inactive lets a test add and configure components first; its own SetActive(true) then
    // marks time zero.
    o->SetActive(false);
    return o;
  }
  static Vec2 Pivot(GameObject* o) { return o->GetComponent<RectTransform>()->worldPivot(); }
  // Each axis is compared on its own and strictly, so the tolerance describes a square, not a
  // circle.
  static bool Near(Vec2 a, Vec2 b, float tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance;
  }

  // Declared before the world, so it is constructed first and destroyed last.
  test::SessionGuard session_;
  test::TestWorld world;
  GameObject* canvas_ = nullptr;
};

TEST_F(UiAnimationsTest, ADialogComesInFromEveryEdgeAndEndsInItsPlaceAfterTwoSeconds) {
  GameObject* dialog = Box("Dialog");
  dialog->AddComponent<DialogAnimation>();
  const Vec2 place{kW / 2, kH / 2};
  // The middles of the right, left, y = 0 and y = 720 edges, in pixels.
  const std::vector<Vec2> edges = {{kW, kH / 2}, {0, kH / 2}, {kW / 2, 0}, {kW / 2, kH}};
  std::set<int> seen;
  // Stops as soon as all four edges have turned up; 24 showings without that leave the set short
  // and fail the final count.
  for (int shown = 0; shown < 24 && seen.size() < edges.size(); ++shown) {
    SCOPED_TRACE(shown);
    // Left displaced by an earlier exit: showing it again still brings it home.
    dialog->transform()->SetLocalPosition({300, -200, 0});
    dialog->SetActive(true);
    world.Step(1);
    int edge = -1;
    // The 40 pixels leave room for the slide's first frame. The edge points lie hundreds of pixels
    // apart, so at most one can match.
    for (int e = 0; e < static_cast<int>(edges.size()); ++e)
      if (Near(Pivot(dialog), edges[e], 40.0f)) edge = e;
    ASSERT_NE(edge, -1) << "starts at (" << Pivot(dialog).x << ", " << Pivot(dialog).y << ")";
    seen.insert(edge);
    // One frame plus 1.85 s falls just short of 2 s, and the 0.2 s that follows passes it.
    world.StepSeconds(1.85);
    EXPECT_TRUE(Tween::IsTweening(dialog)) << "still sliding just before 2 s";
    world.StepSeconds(0.2);
    EXPECT_FALSE(Tween::IsTweening(dialog));
    // Compared exactly: the slide has to finish on its place, not merely close to it.
    EXPECT_EQ(Pivot(dialog), place);
    EXPECT_EQ(dialog->transform()->localPosition(), Vec3(0));
    dialog->SetActive(false);
  }
  EXPECT_EQ(seen.size(), edges.size());
}

TEST_F(UiAnimationsTest, ADialogLeavesPastASideAndHidesItselfAfterItsExit) {
  GameObject* dialog = Box("Dialog");
  auto* anim = dialog->AddComponent<DialogAnimation>();
  // Two screen sizes out from the origin along one axis: x = -2560 or 2560, or y = -1440 or 1440.
  const std::vector<Vec2> targets = {{-2 * kW, kH / 2}, {2 * kW, kH / 2}, {kW / 2, -2 * kH}, {kW / 2, 2 * kH}};
  for (int exit = 0; exit < 6; ++exit) {
    SCOPED_TRACE(exit);
    dialog->SetActive(true);
    // Longer than the 2 s entrance, so the exit starts from rest. Later rounds also show that a
    // dialog which hid itself can be shown again.
    world.StepSeconds(2.1);
    anim->exitAnimation();
    world.StepSeconds(1.2);
    ASSERT_TRUE(dialog->activeSelf()) << "hidden before its exit is over";
    bool nearTarget = false;
    for (Vec2 t : targets) nearTarget = nearTarget || Near(Pivot(dialog), t, 8.0f);
    EXPECT_TRUE(nearTarget) << "at (" << Pivot(dialog).x << ", " << Pivot(dialog).y << ")";
    world.StepSeconds(0.1);
    EXPECT_FALSE(dialog->activeSelf());
  }
}

TEST_F(UiAnimationsTest, AButtonSpinsOneTurnInTwoRealSecondsWhateverTheGameClock) {
  // At scale 0.5 the game clock reaches only about 1 s by the last check, so a turn driven by it
  // would still be running.
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    GameObject* button = Box("Button", {200, 60});
    button->AddComponent<ButtonAnimation>();
    Time::timeScale = scale;
    button->SetActive(true);
    world.StepSeconds(0.25);
    // An even turn would have covered only 45 degrees after 0.25 s of 2 s, so more than 90
    // requires a fast start.
    EXPECT_GT(math::Angle(button->transform()->rotation(), Quat(1, 0, 0, 0)), 90.0f) << "well into its turn";
    world.StepSeconds(1.65);
    EXPECT_TRUE(Tween::IsTweening(button));
    world.StepSeconds(0.15);
    EXPECT_FALSE(Tween::IsTweening(button));
    EXPECT_NEAR(math::Angle(button->transform()->rotation(), Quat(1, 0, 0, 0)), 0.0f, 1e-3f);
    // The scale is static and outlives this button, so it is put back before anything else runs.
    Time::timeScale = 1.0f;
  }
}

TEST_F(UiAnimationsTest, ALevelPicturePulsesThroughFourFramesOfItsThreePictures) {
  GameObject* picture = Box("Picture", {10, 10});
  picture->AddComponent<Image>();
  picture->AddComponent<LevelAnimation>()->animations = {"small", "medium", "large"};
  picture->SetActive(true);
  struct Expect {
    Vec2 size;
    const char* sprite;
  };
  // The cycle is small, medium, large, medium; the fifth and sixth entries check that it wraps
  // round to small.
  const Expect frames[] = {{{52, 36}, "small"},  {{76, 46}, "medium"}, {{90, 56}, "large"},
                           {{76, 46}, "medium"}, {{52, 36}, "small"},  {{76, 46}, "medium"}};
  // Sampled halfway through each 0.15 s frame.
  world.StepSeconds(0.075);
  for (const Expect& e : frames) {
    SCOPED_TRACE(e.sprite);
    EXPECT_EQ(picture->GetComponent<RectTransform>()->sizeDelta, e.size);
    EXPECT_EQ(picture->GetComponent<Image>()->sprite, e.sprite);
    world.StepSeconds(0.15);
  }
}

TEST_F(UiAnimationsTest, ALevelPictureWithTooFewPicturesStaysStill) {
  GameObject* picture = Box("Picture", {10, 10});
  picture->AddComponent<Image>()->sprite = "only";
  picture->AddComponent<LevelAnimation>()->animations = {"only", "two"};
  picture->SetActive(true);
  // More than three frame lengths, so a running pulse would have changed the size or sprite by
  // now.
  world.StepSeconds(0.5);
  EXPECT_EQ(picture->GetComponent<RectTransform>()->sizeDelta, Vec2(10, 10));
  EXPECT_EQ(picture->GetComponent<Image>()->sprite, "only");
}

TEST_F(UiAnimationsTest, ArrowsLightOneAfterAnotherInChildOrderAndStartOverWhenShownAgain) {
  GameObject* arrows = Box("Arrows");
  // Authored dark, as in the scenes: a child is hidden only once its turn has passed.
  for (int i = 0; i < 3; ++i) world.Create("Arrow" + std::to_string(i), arrows->transform())->SetActive(false);
  arrows->AddComponent<ArrowAnimations>();
  // Returns the indices of all active children, so comparing with a single index also proves the
  // others are dark.
  const auto lit = [&] {
    std::vector<int> on;
    for (int i = 0; i < 3; ++i)
      if (arrows->transform()->GetChild(i)->gameObject()->activeSelf()) on.push_back(i);
    return on;
  };
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    arrows->SetActive(true);
    world.StepSeconds(0.1);  // halfway through each 0.2 s turn
    for (int turn = 0; turn < 7; ++turn) {
      EXPECT_EQ(lit(), std::vector<int>{turn % 3}) << "turn " << turn;
      world.StepSeconds(0.2);
    }
    arrows->SetActive(false);
    // Seven turns end with arrow 1 lit. Darkening all three restores the authored state, so the
    // second showing must light arrow 0 by itself.
    for (int i = 0; i < 3; ++i) arrows->transform()->GetChild(i)->gameObject()->SetActive(false);
  }
}

TEST_F(UiAnimationsTest, TheBlackOverlayFadesOverOneHundredAndTwoFramesAtAnyFrameRate) {
  for (double dt : {1.0 / 60.0, 1.0 / 30.0}) {
    SCOPED_TRACE(dt);
    // The Ref reads as false once the object is destroyed, which the last check relies on.
    Ref<GameObject> overlay(Box("Overlay"));
    auto* image = overlay->AddComponent<Image>();
    // Switched off beforehand, so finding it enabled after one frame shows that the behaviour did
    // it.
    image->SetEnabled(false);
    overlay->AddComponent<BrightUp>();
    overlay->SetActive(true);
    world.Step(1, dt);
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->color, (Color{0, 0, 0, 1}));
    world.Step(101, dt);
    // Stops the test here if the overlay went early, since image points into it.
    ASSERT_TRUE(overlay);
    // The first frame shows full black and each of the next 101 takes off 2.5/255: 255 - 252.5
    // leaves 2.5.
    EXPECT_NEAR(image->color.a, 2.5f / 255.0f, 1e-6f);
    world.Step(1, dt);
    EXPECT_FALSE(overlay);
  }
}

TEST_F(UiAnimationsTest, TheOverlayThatIsNotDestroyedOnlySwitchesItsImageOff) {
  GameObject* overlay = Box("Overlay");
  auto* image = overlay->AddComponent<Image>();
  overlay->AddComponent<BrightUp>()->isDestroyed = false;
  overlay->SetActive(true);
  // As many frames as it took to destroy the overlay above: 1 + 101 + 1.
  world.Step(103);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_FALSE(image->IsEnabled());
}

TEST_F(UiAnimationsTest, DisableMeRemovesOrHidesItsObjectTwoSecondsAfterItIsShown) {
  Ref<GameObject> removed(Box("Removed"));
  removed->AddComponent<DisableMe>();
  GameObject* hidden = Box("Hidden");
  hidden->AddComponent<DisableMe>()->destroy = false;
  // The second showing checks that the hidden object's two seconds start afresh; the removed one
  // no longer exists to be shown.
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    if (showing == 0) removed->SetActive(true);
    hidden->SetActive(true);
    world.StepSeconds(1.9);
    EXPECT_TRUE(hidden->activeSelf());
    if (showing == 0) {
      EXPECT_TRUE(removed);
    }
    world.StepSeconds(0.15);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_FALSE(removed);
  }
}

}  // namespace
}  // namespace kage
