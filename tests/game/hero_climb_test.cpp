// Climbing on the test hero with the shipped climb controller: grabbing,
// hanging and shimmying, corners, the pull-up, overhangs, wall faces, jumping
// off and the distance keeping every hold relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/hero_rig.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

constexpr int kClimbLayer = 9;
constexpr float kDt = Time::kFixedDeltaTime;

// A climbable as the code reads one: origin on the edge, forward into the
// face, x scale the edge's length, the box behind and below the origin.
GameObject* Edge(test::TestWorld& world, const std::string& name, const Vec3& at, float length, float yaw = 0.0f,
                 float depth = 0.3f, float thick = 0.15f) {
  GameObject* o = world.Create(name);
  o->layer = kClimbLayer;
  o->transform()->SetPosition(at);
  o->transform()->SetEulerAngles({0, yaw, 0});
  o->transform()->SetLocalScale({length, 1, 1});
  auto* box = o->AddComponent<BoxCollider>();
  box->size = Vec3(1, thick, depth);
  box->center = Vec3(0, -thick / 2, depth / 2);
  return o;
}

// The test hero with the shipped climb controller (or none), one per case.
class ClimbRig {
 public:
  explicit ClimbRig(bool withClimb = true) {
    rig.Spawn([withClimb](HeroCtrl& h) {
      std::string err;
      h.animCtrl.baseC = test::HeroRig::Controller();
      h.groundedDistance = 1.1f;  // the shipped hero's: 0.2 m below his soles
      if (withClimb) h.animCtrl.climb = Assets::Load<AnimatorController>("anim/hero_climb.controller.json", &err);
      EXPECT_TRUE(!withClimb || h.animCtrl.climb) << err;
    });
  }
  // Climb button with the stick at (x, y), the stick left there.
  void Climb(float x, float y) {
    rig.SetStick(x, y);
    rig.Tap("Climb");
  }
  // Steps until the climbing state is `s` (or `seconds` pass).
  bool Until(ClimbState s, double seconds = 3.0) {
    for (double t = 0; t < seconds; t += kDt) {
      if (rig.hero->climbState == s) return true;
      rig.Frame();
    }
    return rig.hero->climbState == s;
  }
  // Grabs a ledge ahead from the ground and waits for the hang.
  void HangFrom(GameObject* ledge) {
    const Vec3 e = ledge->transform()->position();
    rig.body->SetPosition({e.x, 0, e.z - 0.4f});
    rig.Frame();
    Climb(0, 1);
    rig.SetStick(0, 0);
    ASSERT_TRUE(Until(ClimbState::Edge));
    rig.Seconds(0.5);  // the distance keeping settles
  }
  Vec3 Local(GameObject* o) const { return o->transform()->InverseTransformPoint(rig.hero->transform()->position()); }
  bool Param(const char* name) const { return rig.anim->GetBool(name); }
  GameObject* Edge(const std::string& name, const Vec3& at, float length, float yaw = 0.0f, float depth = 0.3f,
                   float thick = 0.15f) {
    return kage::Edge(rig.world, name, at, length, yaw, depth, thick);
  }

  test::HeroRig rig;
};

TEST(HeroClimb, TheSearchGrabsOnlyWhatItMay) {
  // The ledge's edge sits 3.2 m up: its underside 0.53 m above the probe standing.
  struct Case {
    const char* what;
    const char* name;
    float stickY, yaw, heroY;
    bool climbs;
  } cases[] = {
      {"stick up", "climbObject", 1.0f, 0.0f, 0.0f, true},
      {"stick in the dead zone", "climbObject", 0.15f, 0.0f, 0.0f, false},
      {"ledge turned 70 degrees", "climbObject", 1.0f, 70.0f, 0.0f, false},
      {"ledge turned 50 degrees", "climbObject", 1.0f, 50.0f, 0.0f, true},
      {"a name that is no climbable", "climbObjectX", 1.0f, 0.0f, 0.0f, false},
      // In the air the reach is 0.4 m: the same ledge is too far.
      {"in the air", "climbObject", 1.0f, 0.0f, 1.5f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClimbRig c;
    c.Edge(k.name, {0, 3.2f + k.heroY, 0.3f}, 2.0f, k.yaw);
    c.rig.body->SetPosition({0, k.heroY, 0});
    if (k.heroY > 0) c.rig.body->SetUseGravity(false);
    c.rig.Frame();
    c.Climb(0, k.stickY);
    EXPECT_EQ(c.rig.hero->GetBaseState() == BaseState::Climb, k.climbs);
    EXPECT_EQ(c.rig.body->isKinematic(), k.climbs);
    if (k.climbs) {
      EXPECT_EQ(c.rig.hero->climbState, ClimbState::Climb);
      EXPECT_NEAR(math::DeltaAngle(c.rig.hero->transform()->eulerAngles().y, k.yaw), 0.0f, 0.1f);
    }
  }
}

TEST(HeroClimb, WithoutAClimbControllerNothingIsGrabbed) {
  ClimbRig c(false);
  c.Edge("climbObject", {0, 3.2f, 0.3f}, 2.0f);
  c.Climb(0, 1);
  c.rig.Frame(5);
  EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Base);
  EXPECT_EQ(c.rig.hero->climbState, ClimbState::None);
  EXPECT_FALSE(c.rig.body->isKinematic());
}

TEST(HeroClimb, ReachesTheHangAndHoldsItBelowTheEdge) {
  ClimbRig c;
  GameObject* ledge = c.Edge("climbObject", {0, 3.0f, 0.3f}, 3.0f);
  c.HangFrom(ledge);
  EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Climb);
  const Vec3 l = c.Local(ledge);
  EXPECT_NEAR(l.y, -c.rig.hero->heightOffsetToEdge, 0.01f);
  EXPECT_NEAR(l.z, -c.rig.hero->climbOffsetToWall, 0.01f);
  EXPECT_TRUE(c.rig.anim->GetCurrentAnimatorStateInfo(0).IsName("Hang.Move"));
  for (const char* reach : {"Climb", "ClimbShort", "ClimbDown", "ClimbDownShort"})
    EXPECT_FALSE(c.Param(reach)) << reach;
  // Kinematic and held: no gravity pulls him off.
  const Vec3 at = c.rig.hero->transform()->position();
  c.rig.Seconds(1.0);
  EXPECT_NEAR(glm::distance(c.rig.hero->transform()->position(), at), 0.0f, 0.01f);
}

TEST(HeroClimb, ShimmyingToAnEdgeEndShowsTheEndAndDropsOff) {
  struct Case {
    const char* what;
    float length, stickX;
    const char* endPose;
  } cases[] = {{"right along a 3 m ledge", 3.0f, 1.0f, "HangR"},
               {"left along a 3 m ledge", 3.0f, -1.0f, "HangL"},
               // Too short to hang on for long: a few steps take him off it.
               {"right along a 0.4 m ledge", 0.4f, 1.0f, "HangR"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClimbRig c;
    GameObject* ledge = c.Edge("climbObject", {0, 3.0f, 0.3f}, k.length);
    c.HangFrom(ledge);
    c.rig.SetStick(k.stickX, 0);
    bool sawEndPose = false, droppedPastEnd = false;
    for (int i = 0; i < 600 && c.rig.hero->GetBaseState() == BaseState::Climb; ++i) {
      const float x = c.Local(ledge).x * k.stickX;
      c.rig.Frame();
      if (c.Param(k.endPose)) {
        sawEndPose = true;
        EXPECT_GE(x, 0.44f) << "end pose too early";
      }
      if (c.rig.hero->GetBaseState() == BaseState::Base) droppedPastEnd = x >= 0.5f;
    }
    EXPECT_TRUE(sawEndPose);
    EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Base);
    EXPECT_TRUE(droppedPastEnd);
    EXPECT_FALSE(c.rig.body->isKinematic());
  }
}

TEST(HeroClimb, CornersAtAWallsEndTakeHimOntoTheNextEdge) {
  // Hanging on a 3 m ledge along x, facing +z; at its right end the wall turns
  // towards him (inside: the next edge faces -x, he turns right) or away
  // (outside: a thin edge on the side face, he turns left).
  struct Case {
    const char* what;
    Vec3 at;
    float yaw, depth;
  } cases[] = {{"inside corner", {1.5f, 3.0f, 0.3f}, 90.0f, 0.3f},
               {"outside corner", {1.6f, 3.0f, 1.1f}, -90.0f, 0.1f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClimbRig c;
    GameObject* ledge = c.Edge("climbObject", {0, 3.0f, 0.3f}, 3.0f);
    // Inside: the next edge runs from the corner towards him.
    GameObject* next = c.Edge("climbObject", k.yaw > 0 ? Vec3(1.5f, 3.0f, -0.5f) : k.at, 1.6f, k.yaw, k.depth);
    c.HangFrom(ledge);
    c.rig.SetStick(1, 0);
    bool cornered = false;
    for (int i = 0; i < 300 && !cornered; ++i) {
      c.rig.Frame();
      cornered = c.rig.hero->climbState == ClimbState::Corner;
    }
    ASSERT_TRUE(cornered);
    EXPECT_TRUE(c.Param("CornerR"));
    EXPECT_EQ(c.rig.hero->climbTarget(), next->transform());
    c.rig.SetStick(0, 0);
    for (int i = 0; i < 300 && c.rig.hero->climbState == ClimbState::Corner; ++i) c.rig.Frame();
    EXPECT_EQ(c.rig.hero->climbState, ClimbState::Edge);
    EXPECT_FALSE(c.Param("CornerR"));
    EXPECT_NEAR(math::Angle(c.rig.hero->transform()->forward(), next->transform()->forward()), 0.0f, 0.1f);
    c.rig.Seconds(0.5);
    const Vec3 l = c.Local(next);
    EXPECT_NEAR(l.z, -0.2f, 0.02f);  // in front of the new face, not inside the wall
    EXPECT_NEAR(l.y, -2.12f, 0.02f);
    EXPECT_LT(std::fabs(l.x), 0.5f);
    EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Climb);
  }
}

TEST(HeroClimb, PullsUpOverATopLedgeAndStandsOnIt) {
  // In the middle of the ledge, and just as a shimmy brings on the end-of-edge
  // sway (the press comes mid-transition and must not be lost).
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "pressed as the end pose blends in" : "pressed mid-ledge");
    ClimbRig c;
    GameObject* block = c.rig.world.Create("Block");
    block->transform()->SetPosition({0, 1.5f, 1.3f});
    block->AddComponent<BoxCollider>()->size = Vec3(4, 3, 2);
    GameObject* top = c.Edge("climbObjectTop", {0, 3.0f, 0.3f}, 3.0f);
    c.HangFrom(top);
    EXPECT_TRUE(c.rig.hero->climbIsTop());
    if (atTheEnd) {
      c.rig.SetStick(1, 0);
      for (int i = 0; i < 600 && !c.Param("HangR"); ++i) c.rig.Frame();
      c.rig.SetStick(0, 0);
      c.rig.Frame();
      ASSERT_TRUE(c.rig.anim->IsInTransition(0));
    }
    // Stick up on a top ledge: the upward search is refused; over it is the pull-up.
    c.Climb(0, 1);
    c.rig.SetStick(0, 0);
    for (int i = 0; i < 30 && c.rig.hero->climbState != ClimbState::Top; ++i) c.rig.Frame();
    EXPECT_EQ(c.rig.hero->climbState, ClimbState::Top);
    EXPECT_TRUE(c.Param("Top"));
    for (int i = 0; i < 200 && c.rig.hero->GetBaseState() == BaseState::Climb; ++i) c.rig.Frame();
    EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Base);
    c.rig.Seconds(1.0);
    const Vec3 p = c.rig.hero->transform()->position();
    EXPECT_NEAR(p.y, 3.0f, 0.05f);  // standing on the top
    EXPECT_GT(p.z, 0.3f + 0.3f);    // his whole body past the rim, not balancing on it
    EXPECT_FALSE(c.Param("Balancing"));
    EXPECT_FALSE(c.rig.body->isKinematic());
    EXPECT_TRUE(c.rig.hero->Grounded());
  }
}

TEST(HeroClimb, PullUpRisesThenStepsForwardByItsClipTime) {
  // Past 60 % he steps on only while his heels are still over the drop.
  struct Case {
    float time;
    bool topBehind;
    Vec3 move;  // in one step, in his own axes
    bool dynamic;
  } cases[] = {{0.3f, true, {0, 0.7f * 8 * kDt, 0}, false},
               {0.5f, true, {0, 0, 0.7f * 2.5f * kDt}, false},
               {0.7f, true, {0, 0, 0}, true},
               {0.7f, false, {0, 0, 0.7f * 2.5f * kDt}, false},
               {0.95f, false, {0, 0, 0}, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.time << (k.topBehind ? " over the top" : " over the drop"));
    ClimbRig c;
    c.HangFrom(c.Edge("climbObjectTop", {0, 3.0f, 0.3f}, 3.0f));
    if (k.topBehind) {
      // Something to stand on under his heels, as if the step had carried him on to the top.
      GameObject* slab = c.rig.world.Create("Slab");
      slab->transform()->SetPosition({0, 1.0f, -0.7f});
      slab->AddComponent<BoxCollider>()->size = Vec3(4, 0.1f, 0.8f);
    }
    c.rig.hero->climbState = ClimbState::Top;
    c.rig.anim->Play("PullUp", 0, k.time);
    const Vec3 before = c.rig.hero->transform()->position();
    c.rig.Frame();
    const Vec3 moved = c.rig.hero->transform()->InverseTransformDirection(c.rig.hero->transform()->position() - before);
    if (!k.dynamic) {
      EXPECT_NEAR(glm::distance(moved, k.move), 0.0f, 1e-4f);
    }
    EXPECT_EQ(!c.rig.body->isKinematic(), k.dynamic);
  }
}

TEST(HeroClimb, AnOverhangSwingsFirstAndTakesNoMovesMeanwhile) {
  ClimbRig c;
  GameObject* slab = c.Edge("climbObjectOh", {0, 3.0f, 0.3f}, 3.0f, 0.0f, 1.0f, 0.2f);
  c.HangFrom(slab);
  EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Climb);
  // The swing starts as he reaches the hang; sideways pushes wait for it.
  c.rig.SetStick(1, 0);
  bool swung = false;
  for (int i = 0; i < 120 && !swung; ++i) {
    swung = c.rig.anim->GetCurrentAnimatorStateInfo(0).IsTag("Oh") && !c.rig.anim->IsInTransition(0);
    if (!swung) c.rig.Frame();
  }
  ASSERT_TRUE(swung);
  const float x = c.rig.hero->transform()->position().x;
  c.rig.Frame(20);
  EXPECT_NEAR(c.rig.hero->transform()->position().x, x, 0.01f);
  EXPECT_FALSE(c.rig.hero->climbIsOverhang());
  EXPECT_FALSE(c.Param("Overhang"));
  // Once it has settled he shimmies again.
  c.rig.Seconds(1.5);
  EXPECT_GT(c.rig.hero->transform()->position().x, x + 0.2f);
}

TEST(HeroClimb, WallFaceClimbsUpToItsTopAndLetsGoAtItsFoot) {
  ClimbRig c;
  // A 6 m face whose grip starts 2.6 m up, with face below it down to the ground.
  GameObject* wall = c.rig.world.Create("climbWall");
  wall->layer = kClimbLayer;
  wall->transform()->SetPosition({0, 6, 0.3f});
  auto* grip = wall->AddComponent<BoxCollider>();
  grip->size = Vec3(2, 3.4f, 0.1f);
  grip->center = Vec3(0, -1.7f, 0);
  GameObject* foot = c.rig.world.Create("WallFoot");
  foot->layer = kClimbLayer;
  foot->transform()->SetPosition({0, 0, 0.3f});
  auto* below = foot->AddComponent<BoxCollider>();
  below->size = Vec3(2, 2.3f, 0.1f);
  below->center = Vec3(0, 1.45f, 0);
  c.rig.body->SetPosition({0, 0, -0.1f});
  c.rig.Frame();
  c.Climb(0, 1);
  EXPECT_EQ(c.rig.hero->climbState, ClimbState::Wall);
  EXPECT_TRUE(c.rig.hero->climbIsTop());
  c.rig.Seconds(1.0);
  EXPECT_TRUE(c.Param("WallClimb"));
  EXPECT_NEAR(c.rig.hero->transform()->position().y, 0.91f, 0.1f);  // climbSpeed x 1.3 m/s
  // Back down the face: at its foot, on the ground, he lets go.
  c.rig.SetStick(0, -1);
  for (int i = 0; i < 300 && c.rig.hero->GetBaseState() == BaseState::Climb; ++i) c.rig.Frame();
  EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Base);
  EXPECT_LT(c.rig.hero->transform()->position().y, 0.3f);
  // Up again, all the way: near the top it becomes a hang.
  c.rig.Seconds(0.5);  // lands
  c.Climb(0, 1);
  ASSERT_TRUE(c.Until(ClimbState::Edge, 6.0));
  EXPECT_FALSE(c.Param("WallClimb"));
  EXPECT_LT(std::fabs(c.Local(wall).y), 2.12f * 1.1f);
}

TEST(HeroClimb, JumpOffWithTheStickPushedJumpsAtRestFalls) {
  struct Case {
    const char* what;
    float x, y;
    bool jumps;
  } cases[] = {{"stick at rest", 0, 0, false}, {"stick back", 0, -1, true}, {"stick sideways only", 1, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClimbRig c;
    c.HangFrom(c.Edge("climbObject", {0, 3.6f, 0.3f}, 6.0f));
    c.rig.SetStick(k.x, k.y);
    c.rig.TakeSound();
    c.rig.Tap("Jump");
    EXPECT_EQ(c.rig.hero->climbState, ClimbState::None);
    EXPECT_EQ(c.rig.hero->climbJumpOffNext(), k.jumps);
    c.rig.Frame();  // lets go
    EXPECT_EQ(c.rig.hero->GetBaseState(), BaseState::Base);
    EXPECT_EQ(c.rig.anim->controller(), test::HeroRig::Controller());
    c.rig.Frame();  // in the air: the queued jump
    EXPECT_EQ(c.Param("Jump"), k.jumps);
    EXPECT_EQ(c.rig.TakeSound(), k.jumps ? 10 : 0);
    EXPECT_FALSE(c.rig.hero->climbJumpOffNext());
    EXPECT_FALSE(c.rig.body->isKinematic());
    const float y = c.rig.hero->transform()->position().y;
    c.rig.Frame(10);
    EXPECT_LT(c.rig.hero->transform()->position().y, y - 0.05f);  // falling
  }
}

TEST(HeroClimb, DistanceKeepingMovesByTheRoundedGap) {
  ClimbRig c;
  struct Case {
    float dist;
    float along;  // metres along his forward in one step
  } cases[] = {
      {0.204f, 0.0f}, {0.26f, 0.525f * kDt}, {0.35f, 2.8f * kDt}, {0.05f, -2.8f * kDt}, {0.15f, -0.525f * kDt}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dist);
    Transform* t = c.rig.hero->transform();
    const Vec3 before = t->position();
    c.rig.hero->MatchP(k.dist, 0.2f, math::kForward, -math::kForward);
    EXPECT_NEAR(glm::dot(t->position() - before, t->forward()), k.along, 1e-5f);
  }
}

}  // namespace
}  // namespace kage
