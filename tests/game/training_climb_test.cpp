// The training yard's climbing wall with the shipped ninja: the climb button's
// zone, the grab from the ground, and a hang whose hands are on the edge and
// whose feet are on the face below it.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input_event.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "fixtures/training_yard.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/hud.h"

namespace kage {
namespace {

constexpr float kEdgeY = 2.7f;    // the face's ledge
constexpr float kFaceZ = -12.0f;  // the block's south face
constexpr float kHandMiddle = 0.065f;
constexpr float kToe = 0.185f;

class TrainingClimbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::LoadTrainingYard(world));
    ninja = world.scene().FindByPath("/Ninja");
    ASSERT_TRUE(ninja);
    hero = ninja->GetComponent<HeroCtrl>();
    ASSERT_TRUE(hero);
  }
  Transform* Bone(const std::string& path) {
    Transform* t = ninja->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t;
  }
  void Input(InputEvent::Kind kind, const std::string& name, float x = 0, float y = 0) {
    world.input().Queue({kind, name, x, y, kSourceAutomation});
  }
  // The climb key with the stick at (x, y), the stick left there.
  void Climb(float x, float y) {
    Input(InputEvent::Kind::Stick, "", x, y);
    Input(InputEvent::Kind::KeyDown, "E");
    world.Step(1);
    Input(InputEvent::Kind::KeyUp, "E");
  }
  // From the ground under the face's ledge at x to the hang on it.
  void HangAt(float x) {
    ninja->GetComponent<Rigidbody>()->SetPosition({x, 0, kFaceZ - 0.45f});
    world.StepSeconds(0.5);
    Climb(0, 1);
    Input(InputEvent::Kind::Stick, "", 0, 0);
    world.StepSeconds(2.0);
    ASSERT_EQ(hero->climbState, ClimbState::Edge);
  }
  // Round a corner of the face's ledge: ends hanging in front of the next
  // edge's face, which faces west.
  void RoundCorner(float x, float stickX) {
    HangAt(x);
    ASSERT_TRUE(Until(ClimbState::Corner, stickX, 0, 10.0));
    ASSERT_TRUE(Until(ClimbState::Edge, 0, 0, 5.0));
    Transform* edge = hero->climbTarget();
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->eulerAngles().y, 270.0f, 0.5f);
    world.StepSeconds(0.5);
    EXPECT_NEAR(edge->InverseTransformPoint(ninja->transform()->position()).z, -0.2f, 0.02f);
    EXPECT_NEAR(math::DeltaAngle(ninja->transform()->eulerAngles().y, 270.0f), 0.0f, 0.5f);
  }
  // Steps with the stick at (x, y) until the climbing state is s.
  bool Until(ClimbState s, float x, float y, double seconds) {
    Input(InputEvent::Kind::Stick, "", x, y);
    for (double t = 0; t < seconds && hero->climbState != s; t += 1.0 / 60) world.Step(1);
    return hero->climbState == s;
  }

  test::SessionGuard session;
  test::TestWorld world;
  GameObject* ninja = nullptr;
  HeroCtrl* hero = nullptr;
};

TEST_F(TrainingClimbTest, HangsFromTheLedgeWithHandsOnTheEdgeAndFeetOnTheFace) {
  HangAt(-11.0f);
  ASSERT_TRUE(hero->getHUD());
  EXPECT_TRUE(hero->getHUD()->isClimbBtnVisible);  // inside the "Climb" zone

  for (const char* side : {"left", "right"}) {
    SCOPED_TRACE(side);
    const std::string arm = std::string("hips/spine/chest/") + side + "UpperArm/" + side + "LowerArm/" + side + "Hand";
    Transform* hand = Bone(arm);
    const Vec3 middle = hand->position() - hand->up() * kHandMiddle;
    EXPECT_NEAR(middle.y, kEdgeY, 0.08f);
    EXPECT_NEAR(middle.z, kFaceZ, 0.1f);
    Transform* foot = Bone(std::string("hips/") + side + "UpperLeg/" + side + "LowerLeg/" + side + "Foot");
    const Vec3 toe = foot->position() + foot->forward() * kToe;
    EXPECT_NEAR(toe.z, kFaceZ, 0.08f);  // on the face, not in it
    EXPECT_LT(toe.y, kEdgeY - 1.5f);    // hanging well below the edge
  }
  // Nothing of him is inside the wall.
  for (const char* bone : {"hips", "hips/spine/chest", "hips/spine/chest/neck/head"})
    EXPECT_LT(Bone(bone)->position().z, kFaceZ - 0.05f) << bone;
}

TEST_F(TrainingClimbTest, InsideCornerIntoThePier) { RoundCorner(-12.5f, -1.0f); }

TEST_F(TrainingClimbTest, OutsideCornerRoundTheBlocksEastEnd) { RoundCorner(-9.5f, 1.0f); }

TEST_F(TrainingClimbTest, OnToTheTopLedgeAndOverIt) {
  HangAt(-9.5f);
  Climb(0, 1);  // on to the top ledge above
  ASSERT_TRUE(Until(ClimbState::Edge, 0, 0, 3.0));
  ASSERT_TRUE(hero->climbIsTop());
  world.StepSeconds(0.5);  // into the hang: a press in the middle of a blend is not taken
  Climb(0, 0);
  EXPECT_EQ(hero->climbState, ClimbState::Top);
  world.StepSeconds(3.0);
  EXPECT_EQ(hero->GetBaseState(), BaseState::Base);
  EXPECT_NEAR(ninja->transform()->position().y, 4.5f, 0.05f);  // on the block
  EXPECT_GT(ninja->transform()->position().z, kFaceZ);
  // He stands on the block, not on the grip: a grip underfoot would set him balancing.
  EXPECT_FALSE(ninja->GetComponent<Animator>()->GetBool("Balancing"));
}

}  // namespace
}  // namespace kage
