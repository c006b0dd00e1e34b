// The hero on foot without a weapon: jumps, the landing timer, punch and kick
// combos, wall probes and wall runs, the climb button, and presses made while
// a panel was up.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/hero_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

class HeroMovesTest : public ::testing::Test {
 protected:
  test::HeroRig rig;

  bool Param(const char* name) const { return rig.anim->GetBool(name); }
  // The probe's length decides what he stands on: 0 makes him airborne where he is.
  void Airborne(bool air) { rig.hero->groundedDistance = air ? 0.0f : 2.0f; }
};

TEST_F(HeroMovesTest, JumpsOnlyFromTheGroundStates) {
  const struct Case {
    const char* state;
    bool canJump;
    bool jumps;     // "Jump" set, jump sound
    bool launches;  // upward velocity
  } cases[] = {{"Idle", true, true, true},
               {"Air.Jump", true, false, false},
               {"Land", true, false, false},
               {"Idle", false, false, false},
               {"LedgeJump", true, true, false}};
  HeroCtrl* hero = rig.Spawn();
  auto* agent = hero->GetComponent<NavMeshAgent>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.canJump ? "" : ", canJump off"));
    rig.Seconds(1.5);  // settle on the floor, the agent back on
    rig.anim->Play(c.state);
    rig.anim->SetBool("Jump", false);
    hero->canJump = c.canJump;
    rig.TakeSound();
    rig.Tap("Jump");
    EXPECT_EQ(rig.TakeSound() == 10, c.jumps);
    if (c.state != std::string("LedgeJump")) {
      EXPECT_EQ(Param("Jump"), c.jumps);  // a ledge jump's own state clears it at once
    }
    EXPECT_EQ(rig.body->velocity().y > 3.0f, c.launches) << rig.body->velocity().y;
    EXPECT_EQ(agent->IsEnabled(), !c.jumps);  // paused for 1.2 s around every jump
  }
  rig.Seconds(1.25);
  EXPECT_TRUE(agent->IsEnabled());
}

// "CanLand" is off for the first 0.2 s in the air; after a shorter hop the hero
// lands without it and gets it once 0.4 s have passed since take-off.
TEST_F(HeroMovesTest, LandingTimer) {
  const struct Case {
    int airSteps;
    bool canLandOnTouchDown;
    int groundStepsUntilCanLand;  // 0: already set
  } cases[] = {{5, false, 15}, {9, false, 11}, {10, true, 0}, {25, true, 0}};
  rig.Spawn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.airSteps);
    Airborne(false);
    rig.Frame(25);
    ASSERT_TRUE(Param("CanLand"));
    Airborne(true);
    for (int i = 1; i <= c.airSteps; ++i) {
      rig.Frame();
      ASSERT_EQ(Param("CanLand"), i >= 10) << "air step " << i;
    }
    EXPECT_EQ(Param("CanLand"), c.canLandOnTouchDown);
    Airborne(false);
    for (int i = 1; i < c.groundStepsUntilCanLand; ++i) {
      rig.Frame();
      ASSERT_FALSE(Param("CanLand")) << "ground step " << i;
    }
    rig.Frame();
    EXPECT_TRUE(Param("CanLand"));
  }
}

// Held, the punch chains into the second; released, it ends past 70 % of the first.
TEST_F(HeroMovesTest, PunchAndKickCombos) {
  const struct Case {
    const char* button;
    const char* param;
    const char* first;
    const char* second;
    int sound;
  } combos[] = {{"Punch", "Attack1", "PunchCombo.Punch1", "PunchCombo.Punch2", 4},
                {"Kick", "Attack2", "KickCombo.Kick1", "KickCombo.Kick2", 5}};
  rig.Spawn();
  for (const Case& c : combos) {
    for (bool held : {true, false}) {
      SCOPED_TRACE(std::string(c.button) + (held ? " held" : " released"));
      rig.Press(c.button);
      rig.Frame();
      EXPECT_EQ(rig.TakeSound(), c.sound);
      EXPECT_TRUE(Param(c.param));
      if (!held) rig.Release(c.button);
      bool reachedSecond = false;
      for (int i = 0; i < 60 && !reachedSecond; ++i) {
        rig.Frame();
        const AnimatorStateInfo& st = rig.hero->stateInfo();
        if (st.IsName(c.second)) {
          reachedSecond = true;
          EXPECT_FALSE(Param(c.param));  // the combo ends with its second blow
        } else if (st.IsName(c.first)) {
          EXPECT_EQ(Param(c.param), held || st.normalizedTime <= 0.7f) << st.normalizedTime;
        }
      }
      EXPECT_EQ(reachedSecond, held);
      rig.Release(c.button);
      rig.Seconds(1.0);
      ASSERT_TRUE(rig.hero->stateInfo().IsName("Idle"));
    }
  }
}

TEST_F(HeroMovesTest, WallProbesNeedTheStickPushedForward) {
  const struct Case {
    float stick;
    float wallHeight;
    bool low, high;
  } cases[] = {{0.4f, 3.0f, false, false}, {0.4f, 1.2f, false, false}, {1.0f, 3.0f, false, true},
               {1.0f, 1.2f, true, false},  {1.0f, 0.0f, false, false}};
  rig.Spawn();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stick << " at a wall " << c.wallHeight);
    GameObject* wall = nullptr;
    if (c.wallHeight > 0) {
      wall = rig.world.Create("Wall");
      wall->transform()->SetPosition({0, c.wallHeight / 2, 0.6f});
      wall->AddComponent<BoxCollider>()->size = Vec3(2, c.wallHeight, 0.5f);
    }
    rig.SetStick(0, c.stick);
    rig.Frame(2);
    EXPECT_EQ(Param("WallLow"), c.low);
    EXPECT_EQ(Param("WallHigh"), c.high);
    rig.SetStick(0, 0);
    if (wall) Destroy(wall);
    rig.Frame();
  }
}

TEST(HeroMoves, WallRunSides) {
  const struct Case {
    bool left, right, ahead;
    const char* run;  // the run that starts; null for none
    bool upward;      // along the wall and up, or up the wall ahead
  } cases[] = {{true, false, true, "WallRunL", true},
               {false, true, false, "WallRunR", true},
               {false, false, true, "WallRunUp", false},
               {false, false, false, nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << c.right << c.ahead);
    test::HeroRig r;
    HeroCtrl* hero = r.Spawn();
    auto wall = [&](float x, float z, const Vec3& size) {
      GameObject* o = r.world.Create("Wall");
      o->transform()->SetPosition({x, 1, z});
      o->AddComponent<BoxCollider>()->size = size;
    };
    if (c.left) wall(-0.7f, 0, {0.5f, 2, 2});
    if (c.right) wall(0.7f, 0, {0.5f, 2, 2});
    if (c.ahead) wall(0, 0.7f, {0.8f, 2, 0.5f});
    hero->groundedDistance = 0.0f;
    r.body->SetKinematic(false);
    r.SetStick(0, 1);
    r.Frame();
    for (const char* p : {"WallRunL", "WallRunR", "WallRunUp"}) {
      const bool want = (c.left && p == std::string("WallRunL")) || (c.right && p == std::string("WallRunR")) ||
                        (c.ahead && p == std::string("WallRunUp"));
      EXPECT_EQ(r.anim->GetBool(p), want) << p;
    }
    EXPECT_EQ(hero->canWallRun, true);
    if (c.run) {
      const Vec3 v = r.body->velocity();
      EXPECT_EQ(v.y > 2.0f, c.upward) << v.y;
      // One run lasts 0.75 s; then 3 s pass before the next.
      r.Seconds(0.8);
      EXPECT_FALSE(hero->canWallRun);
      EXPECT_FALSE(r.anim->GetBool(c.run));
      r.Seconds(3.0);
      EXPECT_TRUE(hero->canWallRun);
    }
  }
}

// The climb button ends the step at once without canClimb; with it the search
// finds nothing yet and the step goes on.
TEST_F(HeroMovesTest, ClimbPressWithoutCanClimbEndsTheStep) {
  HeroCtrl* hero = rig.Spawn();
  for (bool canClimb : {false, true}) {
    SCOPED_TRACE(canClimb);
    rig.Seconds(1.5);
    hero->canClimb = canClimb;
    rig.anim->SetBool("Jump", false);
    rig.Press("Climb");
    rig.Press("Jump");
    rig.Frame();
    rig.Release("Climb");
    rig.Release("Jump");
    EXPECT_EQ(Param("Jump"), canClimb);
    EXPECT_EQ(hero->GetBaseState(), BaseState::Base);
  }
}

// The pad's A that dismisses the objective panel also raises "Jump": the
// first step of play must not act on it.
TEST_F(HeroMovesTest, PressUnderAPanelDoesNotActWhenPlayResumes) {
  rig.Spawn();
  rig.Seconds(1.5);
  GameConstants::currentGameState = GameState::LevelObjective;
  rig.Frame(3);
  rig.Press("Jump");
  rig.Press("Punch");
  GameConstants::currentGameState = GameState::GamePlay;  // dismissed in this frame's input stage
  rig.Frame();
  EXPECT_FALSE(rig.hero->input().doJumpDown);
  EXPECT_FALSE(Param("Jump"));
  EXPECT_FALSE(Param("Attack1"));
  EXPECT_TRUE(rig.hero->input().doAtk1);  // held buttons still count
  rig.Release("Jump");
  rig.Release("Punch");
  rig.Frame();
  rig.Tap("Jump");  // a press made in play acts
  EXPECT_TRUE(Param("Jump"));
}

}  // namespace
}  // namespace kage
