#include "game/camera/hero_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/value.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_bindings.h"
#include "engine/render/camera.h"
#include "engine/ui/touch_pad.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/camera/shake_camera.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {
namespace {

using K = InputEvent::Kind;
constexpr double kFrame = Time::kFixedDeltaTime;  // one frame, one physics step
constexpr float kEps = 1e-3f;

float Yaw(const Transform* t) { return t->eulerAngles().y; }

// A hero with his controller (switched off: the tests set its stick directly)
// and camera, a display with a look pad, and a tagged camera rig.
class HeroCameraTest : public ::testing::Test {
 protected:
  test::SessionGuard session_;
  void SetUp() override {
    GameObject* rig = world.Create("CameraRig");
    rig->tag = "MainCamera";
    camera = rig->AddComponent<Camera>();
    camera->fieldOfView = 60.0f;

    GameObject* hudObj = world.Create("HUD");
    hud = hudObj->AddComponent<HUD>();
    hud->SetEnabled(false);  // only its look pad takes part
    hud->touchPad = world.Create("Pad", hudObj->transform())->AddComponent<TouchPad>();

    ninja = world.Create("Ninja");
    ninja->tag = "Player";
    head = world.Create("head", world.Create("neck", ninja->transform())->transform())->transform();
    head->SetLocalPosition({0.0f, 1.7f, 0.0f});
    ctrl = ninja->AddComponent<HeroCtrl>();
    ctrl->SetEnabled(false);
    ctrl->mHUD = hud;
    heroCam = ninja->AddComponent<HeroCamera>();
  }

  void Step(int frames = 1) { world.Step(frames, kFrame); }
  // Keys go down for one frame and come up the next.
  void Press(std::initializer_list<const char*> keys) {
    for (const char* k : keys) world.input().Queue({K::KeyDown, k});
    Step();
    for (const char* k : keys) world.input().Queue({K::KeyUp, k});
  }
  void Look(float x, float y) { world.input().Queue({K::Look, "", x, y, kSourceScreen}); }
  Transform* camT() const { return camera->transform(); }

  test::TestWorld world;
  Camera* camera = nullptr;
  HUD* hud = nullptr;
  GameObject* ninja = nullptr;
  Transform* head = nullptr;
  HeroCtrl* ctrl = nullptr;
  HeroCamera* heroCam = nullptr;
};

TEST(HeroCameraClamp, WrapsOnceThenClamps) {
  struct Case {
    float angle, expected;
  };
  const Case cases[] = {{-370, -10}, {400, 40}, {350, 60}, {-360, -50}, {360, 60}, {10, 10}, {-50, -50}, {-70, -50}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(HeroCamera::ClampAngle(c.angle, -50, 60), c.expected) << "angle " << c.angle;
}

TEST_F(HeroCameraTest, StartUpTakesTheMainCameraItsAnglesAndTheLastHead) {
  camT()->SetRotation(math::Euler(-10.0f, 30.0f, 0.0f));
  // Hierarchy order: neck/head, neck/head/head, arm/head; the last one wins.
  Transform* nested = world.Create("head", head)->transform();
  Transform* last = world.Create("head", world.Create("arm", ninja->transform())->transform())->transform();
  ctrl->mHUD = nullptr;  // the hero finds his display later
  Step();

  EXPECT_EQ(heroCam->hero.Get(), ninja);
  EXPECT_EQ(heroCam->hCtrl.Get(), ctrl);
  EXPECT_EQ(heroCam->cam.Get(), camera->gameObject());
  EXPECT_EQ(heroCam->headBone.Get(), last);
  EXPECT_NE(heroCam->headBone.Get(), nested);
  EXPECT_FLOAT_EQ(heroCam->desDist, 5.0f);
  EXPECT_FLOAT_EQ(heroCam->curDist, 5.0f);
  EXPECT_FLOAT_EQ(heroCam->finalDist, 5.0f);
  EXPECT_FALSE(heroCam->touchPad);
  // Read in 0..360, the pitch of -10 is 350, which the first clamp turns into the highest pitch.
  EXPECT_EQ(heroCam->camState, CameraState::Orbit);
  EXPECT_FLOAT_EQ(heroCam->yAngl, 60.0f);
  EXPECT_NEAR(heroCam->xAngl, 30.0f, kEps);

  ctrl->mHUD = hud;
  Look(1.0f, 0.0f);
  Step();
  EXPECT_EQ(heroCam->touchPad.Get(), hud->touchPad.Get());
  EXPECT_FLOAT_EQ(heroCam->camInput.mX, 1.0f);
  EXPECT_NEAR(heroCam->xAngl, 32.0f, kEps);
}

TEST_F(HeroCameraTest, ModeKeysFirstMatchWins) {
  struct Case {
    std::initializer_list<const char*> keys;
    CameraState mode;
    float fov;
  };
  const Case cases[] = {{{"F1", "F3"}, CameraState::FirstPerson, 80},
                        {{"F2", "F3"}, CameraState::Orbit, 70},
                        {{"F3"}, CameraState::ThirdPerson, 70},
                        {{"F1", "F2"}, CameraState::FirstPerson, 80},
                        {{"1", "2"}, CameraState::ThirdPerson, 60}};  // the attack keys leave the view alone
  heroCam->useIdleOrbit = false;
  Step();
  for (const Case& c : cases) {
    Step();  // the last case's keys come up
    heroCam->camState = CameraState::ThirdPerson;
    camera->fieldOfView = 60.0f;
    Press(c.keys);
    EXPECT_EQ(heroCam->camState, c.mode) << *c.keys.begin();
    EXPECT_FLOAT_EQ(camera->fieldOfView, c.fov) << *c.keys.begin();
  }
}

TEST_F(HeroCameraTest, IdleOrbitTakesOverWhileTheStickRests) {
  Step();
  EXPECT_EQ(heroCam->camState, CameraState::Orbit);
  EXPECT_FALSE(ctrl->canRotate);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);  // idle orbit never touches the field of view

  Press({"F1"});
  EXPECT_EQ(heroCam->camState, CameraState::FirstPerson);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
  Step();
  EXPECT_EQ(heroCam->camState, CameraState::Orbit);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);

  // The stick wakes the chase view, which turns the hero to the view heading.
  ninja->transform()->SetRotation(math::Euler(0.0f, 120.0f, 0.0f));
  ctrl->v = 1.0f;
  Step();
  EXPECT_EQ(heroCam->camState, CameraState::ThirdPerson);
  EXPECT_TRUE(ctrl->canRotate);
  EXPECT_NEAR(Yaw(ninja->transform()), Yaw(camT()), kEps);

  // A first-person view holds while the stick is held.
  Press({"F1"});
  Step(3);
  EXPECT_EQ(heroCam->camState, CameraState::FirstPerson);
}

TEST_F(HeroCameraTest, ADrawnBowTurnsWithTheViewWithTheStickAtRest) {
  // With the sword or unarmed the view orbits a hero at rest; with the bow he
  // turns to it, or his arrows fly where he happens to face.
  struct Case {
    BaseState state;
    WeaponState weapon;
    bool follows;
  } cases[] = {{BaseState::Base, WeaponState::None, false},
               {BaseState::Combat, WeaponState::Sword, false},
               {BaseState::Combat, WeaponState::Bow, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.weapon));
    ninja->transform()->SetRotation(math::Euler(0.0f, 0.0f, 0.0f));
    ctrl->baseState = k.state;
    ctrl->weaponState = k.weapon;
    Step();
    for (int f = 0; f < 10; ++f) {
      Look(30.0f, 0.0f);
      Step();
    }
    EXPECT_EQ(heroCam->camState, k.follows ? CameraState::ThirdPerson : CameraState::Orbit);
    if (k.follows) {
      EXPECT_NEAR(Yaw(ninja->transform()), Yaw(camT()), kEps);
    } else {
      EXPECT_NEAR(Yaw(ninja->transform()), 0.0f, kEps);
      EXPECT_GT(std::fabs(Yaw(camT()) - Yaw(ninja->transform())), 1.0f);
    }
  }
}

TEST_F(HeroCameraTest, BlockedViewJumpsInAtOnceAndEasesBackOut) {
  struct Case {
    CameraState mode;
    float hitDistance;  // from the look-at point (0, 2, 0) to the wall face at z = -1.5
  };
  // Chase: the line to (0, 0.667, -4) meets the wall at (0, 1.5, -1.5).
  // Orbit: the line to (0, 1.667, -5) meets it at (0, 1.9, -1.5).
  const Case cases[] = {{CameraState::ThirdPerson, std::sqrt(0.5f * 0.5f + 1.5f * 1.5f)},
                        {CameraState::Orbit, std::sqrt(0.1f * 0.1f + 1.5f * 1.5f)}};
  heroCam->useIdleOrbit = false;
  heroCam->clipRadius = 0.0f;  // the obstruction line alone
  Step();
  for (const Case& c : cases) {
    heroCam->camState = c.mode;
    heroCam->curDist = 5.0f;
    GameObject* wall = world.Create("Wall");
    wall->transform()->SetPosition({0.0f, 2.0f, -1.75f});
    wall->AddComponent<BoxCollider>()->size = Vec3(4.0f, 2.0f, 0.5f);
    Step();
    const float d = c.hitDistance - 0.1f;
    EXPECT_NEAR(heroCam->curDist, d, kEps) << static_cast<int>(c.mode);
    EXPECT_NEAR(heroCam->finalDist, d, kEps);
    EXPECT_NEAR(camT()->position().z, -d, kEps);
    EXPECT_NEAR(camT()->position().y, 2.0f / 1.2f, kEps);

    wall->SetActive(false);
    float expected = d;
    for (int f = 0; f < 3; ++f) {
      Step();
      expected += (5.0f - expected) * static_cast<float>(kFrame) * 5.0f;
      EXPECT_NEAR(heroCam->curDist, expected, kEps) << "frame " << f;
    }
    EXPECT_FLOAT_EQ(heroCam->finalDist, 5.0f);
  }
}

// Beyond the obstruction line, the lens keeps clear of whatever it backs
// into: a wall close behind, a low ceiling when looking down, the ground when
// looking fully up.
TEST_F(HeroCameraTest, TheLensNeverEndsInsideSceneryOrBelowTheGround) {
  struct Case {
    const char* name;
    Vec3 centre, size;  // the box in the way
    float pitch;
    int axis;          // the box face the camera backs toward: 1 = y, 2 = z
    float face, sign;  // where that face is, and which side of it the camera must stay
  };
  const Case cases[] = {
      {"wall behind", {0, 2, -1.25f}, {6, 4, 0.5f}, 10.0f, 2, -1.0f, +1.0f},
      {"low ceiling", {0, 2.85f, -3}, {6, 0.5f, 6}, 60.0f, 1, 2.6f, -1.0f},
      {"ground, looking fully up", {0, -0.5f, 0}, {40, 1, 40}, -50.0f, 1, 0.0f, +1.0f},
  };
  heroCam->useIdleOrbit = false;
  Step();
  for (const Case& c : cases) {
    for (CameraState mode : {CameraState::ThirdPerson, CameraState::Orbit}) {
      GameObject* box = world.Create("Box");
      box->transform()->SetPosition(c.centre);
      box->AddComponent<BoxCollider>()->size = c.size;
      heroCam->camState = mode;
      heroCam->yAngl = c.pitch;
      heroCam->curDist = 5.0f;
      Step(2);
      const float clearance = (camT()->position()[c.axis] - c.face) * c.sign;
      EXPECT_GE(clearance, heroCam->clipRadius - 0.01f) << c.name << " mode " << static_cast<int>(mode);
      EXPECT_GT(math::Distance(camT()->position(), ninja->transform()->position()), 0.5f) << c.name;
      Destroy(box);
      Step();
    }
  }
}

// Backed against a wall, the lens rises over the hero's head rather than
// filling the view with it.
TEST_F(HeroCameraTest, BackedAgainstAWallTheLensRisesOverHisHead) {
  heroCam->useIdleOrbit = false;
  Step();
  GameObject* wall = world.Create("Wall");
  wall->transform()->SetPosition({0.0f, 2.0f, -0.75f});
  wall->AddComponent<BoxCollider>()->size = Vec3(6.0f, 4.0f, 0.5f);
  for (CameraState mode : {CameraState::ThirdPerson, CameraState::Orbit}) {
    heroCam->camState = mode;
    heroCam->yAngl = 10.0f;
    Step(2);
    const Vec3 head = ninja->transform()->position() + Vec3(0.0f, 1.7f, 0.0f);
    EXPECT_GT(camT()->position().y, head.y + 0.8f) << static_cast<int>(mode);
    EXPECT_GE(camT()->position().z, -0.5f + heroCam->clipRadius - 0.01f);
  }
}

// Over the shoulder: the lens stands that far to the view's right of the
// hero, or short of a wall there.
TEST_F(HeroCameraTest, TheLensLooksPastHisRightShoulderAndAWallThereKeepsItIn) {
  heroCam->useIdleOrbit = false;
  heroCam->shoulderOffset = 0.5f;
  Step(2);
  EXPECT_NEAR(camT()->position().x, 0.5f, kEps);
  GameObject* wall = world.Create("Wall");
  wall->transform()->SetPosition({0.85f, 2.0f, -2.0f});
  wall->AddComponent<BoxCollider>()->size = Vec3(0.5f, 4.0f, 8.0f);
  Step(2);
  EXPECT_LE(camT()->position().x, 0.6f - heroCam->clipRadius + 0.01f);
  EXPECT_GT(camT()->position().x, 0.0f);
}

// A climbing hero keeps facing his wall: neither a target nor the view turns him.
TEST_F(HeroCameraTest, TargetGuardHoldsTheHeroInChaseOnly) {
  struct Case {
    CameraState mode;
    BaseState base;
    float heroYaw;
  };
  // The guard stands to the right (yaw 90) and above him, on a roof; the hero starts at yaw 200.
  const Case cases[] = {{CameraState::ThirdPerson, BaseState::Base, 90.0f},
                        {CameraState::Orbit, BaseState::Base, 200.0f},
                        {CameraState::ThirdPerson, BaseState::Climb, 200.0f},
                        {CameraState::FirstPerson, BaseState::Climb, 200.0f}};
  GameObject* guard = world.Create("Guard");
  guard->transform()->SetPosition({5.0f, 4.0f, 0.0f});
  ctrl->ememyForTarget = guard->transform();
  heroCam->useIdleOrbit = false;
  Step();
  for (const Case& c : cases) {
    heroCam->camState = c.mode;
    ctrl->baseState = c.base;
    ninja->transform()->SetRotation(math::Euler(0.0f, 200.0f, 0.0f));
    for (int f = 0; f < 3; ++f) {
      Look(3.0f, 0.0f);  // the view turns meanwhile
      Step();
    }
    EXPECT_NEAR(Yaw(ninja->transform()), c.heroYaw, kEps) << static_cast<int>(c.mode);
    EXPECT_NEAR(ninja->transform()->up().y, 1.0f, kEps) << "turned to him upright";
    EXPECT_GT(Yaw(camT()), 10.0f);
  }
}

TEST_F(HeroCameraTest, LeftShiftFreezesVerticalLookOutsideFirstPerson) {
  struct Case {
    CameraState mode;
    bool shift, mouse, changes;  // mouse: a mouse move, else a look-pad drag only
  };
  const Case cases[] = {{CameraState::FirstPerson, true, false, true},  {CameraState::FirstPerson, false, false, true},
                        {CameraState::ThirdPerson, true, false, false}, {CameraState::ThirdPerson, false, false, true},
                        {CameraState::Orbit, true, true, false},        {CameraState::Orbit, false, true, true},
                        {CameraState::Orbit, false, false, true}};  // touch and pad players look up and down too
  heroCam->useIdleOrbit = false;
  Step();
  for (const Case& c : cases) {
    heroCam->camState = c.mode;
    heroCam->yAngl = 10.0f;
    if (c.shift) world.input().Queue({K::KeyDown, "Left Shift"});
    if (c.mouse)
      world.input().Queue({K::MouseMove, "", 0.0f, -20.0f});
    else
      Look(0.0f, 1.0f);
    Step();
    if (c.shift) world.input().Queue({K::KeyUp, "Left Shift"});
    const bool changed = std::fabs(heroCam->yAngl - 10.0f) > kEps;
    EXPECT_EQ(changed, c.changes) << static_cast<int>(c.mode) << " shift " << c.shift << " mouse " << c.mouse;
  }
  // Positive pad input looks up: the pitch falls.
  heroCam->camState = CameraState::ThirdPerson;
  heroCam->yAngl = 10.0f;
  Look(0.0f, 1.0f);
  Step();
  EXPECT_NEAR(heroCam->yAngl, 8.0f, kEps);
}

TEST_F(HeroCameraTest, HoldingVerticalLookFollowsItsRemappedKey) {
  heroCam->useIdleOrbit = false;
  heroCam->camState = CameraState::ThirdPerson;
  InputBindings b = world.input().Bindings();
  PlayerBindings::RebindButton(b, "HoldLook", "K");
  world.input().SetBindings(b);
  Step();
  for (const char* key : {"K", "Left Shift"}) {
    heroCam->yAngl = 10.0f;
    world.input().Queue({K::KeyDown, key});
    Look(0.0f, 1.0f);
    Step();
    world.input().Queue({K::KeyUp, key});
    Step();
    EXPECT_EQ(std::fabs(heroCam->yAngl - 10.0f) > kEps, key != std::string("K")) << key;
  }
}

TEST_F(HeroCameraTest, ChangeGameControlsSetsModeAndFieldOfView) {
  struct Case {
    int arg;
    CameraState mode;
    float fov;
  };
  const Case cases[] = {{0, CameraState::FirstPerson, 80},
                        {1, CameraState::ThirdPerson, 70},
                        {2, CameraState::Orbit, 70},
                        {3, CameraState::ThirdPerson, 60},
                        {-1, CameraState::ThirdPerson, 60}};
  // The camera component sits on a child of the rig here.
  GameObject* rig = world.Create("Rig");
  camera->transform()->SetParent(rig->transform());
  heroCam->cam = rig;
  heroCam->useIdleOrbit = false;
  Step();
  for (const Case& c : cases) {
    heroCam->camState = CameraState::ThirdPerson;
    camera->fieldOfView = 60.0f;
    heroCam->ChangeGameControls(c.arg);
    EXPECT_EQ(heroCam->camState, c.mode) << c.arg;
    EXPECT_FLOAT_EQ(camera->fieldOfView, c.fov) << c.arg;
  }
  // The placement runs at once: first person puts the eye half a metre above the head.
  heroCam->ChangeGameControls(0);
  EXPECT_NEAR(rig->transform()->position().y, head->position().y + 0.5f, 0.2f);
  EXPECT_LT(math::Distance(rig->transform()->position(), head->position()), 0.7f);
}

TEST_F(HeroCameraTest, ReachableThroughTheRegistry) {
  heroCam->useIdleOrbit = false;
  Step();
  std::string err;
  Value result;
  // Zoom input is never filled in play; set by hand it pulls the chase view in.
  ASSERT_TRUE(TypeRegistry::SetField(*heroCam, "camInput.mSW", Value::Float(0.001), err)) << err;
  Step();
  EXPECT_NEAR(heroCam->desDist, 5.0f - 0.001f * 0.02f * 200.0f * 5.0f, kEps);
  ASSERT_TRUE(TypeRegistry::Call(*heroCam, "ChangeGameControls", {Value::Int(0)}, result, err)) << err;
  EXPECT_EQ(heroCam->camState, CameraState::FirstPerson);

  auto* shake = camera->gameObject()->AddComponent<ShakeCamera>();
  ASSERT_TRUE(TypeRegistry::Call(*shake, "DoShake", {}, result, err)) << err;
  EXPECT_TRUE(shake->isShakeRunning);
}

class ShakeCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* o = world.Create("Camera");
    o->transform()->SetPosition({1.0f, 2.0f, 3.0f});
    shake = o->AddComponent<ShakeCamera>();
    shake->shakePosition = true;
    shake->shakeRotation = true;
    world.Step(1, kFrame);
  }
  // Frames until the shake ends, at most limit.
  int FramesToEnd(int limit) {
    int frames = 0;
    while (shake->isShakeRunning && frames < limit) {
      world.Step(1, kFrame);
      ++frames;
    }
    return frames;
  }

  test::TestWorld world{7};
  ShakeCamera* shake = nullptr;
};

TEST_F(ShakeCameraTest, DefaultShakeLastsTwentyFiveFramesAndStaysWithinIntensity) {
  shake->DoShake();
  EXPECT_TRUE(shake->isShakeRunning);
  const Vec3 rest = shake->OriginalPos;
  EXPECT_LE(math::Distance(shake->transform()->position(), rest), 0.5f + kEps);
  EXPECT_GT(math::Distance(shake->transform()->position(), rest), 0.0f);
  EXPECT_EQ(FramesToEnd(100), 25);
  EXPECT_FALSE(shake->isShakeRunning);
}

TEST_F(ShakeCameraTest, SecondRequestDoesNotRestartButMovesTheRestPose) {
  shake->DoShake();
  EXPECT_EQ(FramesToEnd(10), 10);
  const Vec3 shaken = shake->transform()->position();
  shake->DoShake();
  EXPECT_TRUE(shake->OriginalPos == shaken);
  EXPECT_EQ(FramesToEnd(100), 15);
}

TEST_F(ShakeCameraTest, NoDecayNeverEnds) {
  shake->shakeDecay = 0.0f;
  shake->DoShake();
  EXPECT_EQ(FramesToEnd(300), 300);
  EXPECT_TRUE(shake->isShakeRunning);
}

}  // namespace
}  // namespace kage
