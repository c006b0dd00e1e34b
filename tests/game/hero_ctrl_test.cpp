/*
 * Runs a HeroCtrl inside a small simulated world and checks what comes out of it: sampled input,
 * footstep sound, root motion, start-up wiring, reset, and reactions to triggers. The fixture
 * builds the sound manager, the HUD and a floor first; a test then adds the hero, mostly from the
 * ninja template. Input goes in as queued events, state as directly set fields, and stepping the
 * world lets the hero act on them. Results are read back from the hero, his components, the HUD,
 * or the shared GameConstants and Time values, so the order of queueing, stepping and reading
 * matters in these tests.
 */
#include "game/hero/hero_ctrl.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_trace.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/value.h"
#include "engine/core/world.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/platform/player_bindings.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/minimap.h"
#include "engine/ui/touch_stick.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/audio/sound_manager.h"
#include "game/camera/hero_camera.h"
#include "game/session/door.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/session/ring.h"

namespace kage {
namespace {

constexpr double kStep = Time::kFixedDeltaTime;  // one frame, one physics step
constexpr const char* kRootBoneLine =
    "Root Bone not assigned! -  Please assign your character's root bone to the Root Bone field";

// SetUp leaves the hero out, because tests differ in where he stands, what skeleton he has and
// what is set on him before his first frame. Tests that measure movement take their reference
// position after at least one Frame, so start-up is not counted as motion.
class HeroCtrlTest : public ::testing::Test {
 protected:
  // Declared ahead of world, so it is constructed before the world and destroyed after it. Moving
  // it below world would reverse both.
  test::SessionGuard session_;
  void SetUp() override {
    sm = test::MakeSoundManager(world);
    // The footstep loop's channel, which the hero mutes and pitches.
    footsteps = world.Create("Extra", sm->transform())->AddComponent<AudioSource>();
    sm->ExtraAudioSource = footsteps;

    GameObject* hudObj = world.Create("HUD");
    hudObj->tag = "HUD";
    hud = hudObj->AddComponent<HUD>();
    hud->SetEnabled(false);  // only its references and flags take part
    hud->leftStick = world.Create("Stick", hudObj->transform())->AddComponent<TouchStick>();
    hud->mMap = world.Create("Map", hudObj->transform())->AddComponent<Minimap>();

    GameObject* floor = world.Create("Floor");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0. A hero spawned at the
    // default origin therefore stands exactly on it.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
  }

  // The shipped hero; his camera stays out of these tests.
  HeroCtrl* SpawnNinja(const Vec3& at = Vec3(0.0f)) {
    // The ASSERT macros work only in functions returning void, so a failed load is reported with
    // EXPECT, along with the loader's message, and the function returns null.
    std::string err;
    auto tmpl = Assets::Load<Template>("templates/ninja.json", &err);
    EXPECT_TRUE(tmpl) << err;
    if (!tmpl) return nullptr;
    GameObject* o = Instantiate(*tmpl, at, Quat(1, 0, 0, 0));
    o->GetComponent<HeroCamera>()->SetEnabled(false);
    return o->GetComponent<HeroCtrl>();
  }

  // Steps in whole physics steps of 1/50 s, so 25 frames are half a second and 100 frames are two
  // seconds.
  void Frame(int frames = 1) { world.Step(frames, kStep); }
  // Nothing reaches the hero until the next Frame. A press and its release therefore need a Frame
  // between them if the pressed state is to be seen.
  void Queue(InputEvent::Kind kind, const std::string& name) {
    world.input().Queue({kind, name, 0, 0, kSourceAutomation});
  }
  // The position holds over later frames until another SetStick replaces it, which is why tests
  // that run the hero set it back to 0, 0 before measuring or spawning again.
  void SetStick(float x, float y) { world.input().Queue({InputEvent::Kind::Stick, "", x, y, kSourceAutomation}); }

  test::TestWorld world;
  SoundManager* sm = nullptr;
  AudioSource* footsteps = nullptr;
  HUD* hud = nullptr;
};

// Each row goes through three frames: pressed, still held, released. For "Punch" the first frame
// must show doAtk1Down and doAtk1, the second doAtk1 alone, the third neither.
TEST_F(HeroCtrlTest, InputTablePressedAndHeld) {
  using K = InputEvent::Kind;
  using Flag = bool HeroInput::*;
  // All of these are compared in every frame checked, so a row also fails when its input raises a
  // flag belonging to another action. The number in a failure message is the index here: flag 4 is
  // doAtk2. A flag left out of this list would go unchecked.
  const Flag all[] = {&HeroInput::doJumpDown, &HeroInput::doAtk1Down,    &HeroInput::doAtk1,  &HeroInput::doAtk2Down,
                      &HeroInput::doAtk2,     &HeroInput::doCombat,      &HeroInput::doClimb, &HeroInput::doWalk,
                      &HeroInput::doThrow,    &HeroInput::changeCamState};
  struct Row {
    // Chooses the event kind: true sends KeyDown and KeyUp with a key name, false sends ButtonDown
    // and ButtonUp with an action name.
    bool key;
    const char* name;
    std::vector<Flag> pressed;  // true only in the frame it went down
    std::vector<Flag> held;     // true while down
  };
  const Row rows[] = {
      {false, "Jump", {&HeroInput::doJumpDown}, {}},
      {true, "Space", {&HeroInput::doJumpDown}, {}},  // the platform's own "Jump"
      {false, "Punch", {&HeroInput::doAtk1Down}, {&HeroInput::doAtk1}},
      {true, "1", {&HeroInput::doAtk1Down}, {&HeroInput::doAtk1}},
      {false, "Kick", {&HeroInput::doAtk2Down}, {&HeroInput::doAtk2}},
      {true, "2", {&HeroInput::doAtk2Down}, {&HeroInput::doAtk2}},
      {false, "SelectWeapon", {&HeroInput::doCombat}, {}},
      {true, "C", {&HeroInput::doCombat}, {}},
      {false, "Climb", {&HeroInput::doClimb}, {}},
      {true, "E", {&HeroInput::doClimb}, {}},
      {false, "Walk", {&HeroInput::doWalk}, {}},
      {true, "X", {&HeroInput::doWalk}, {}},
      {false, "Throw", {&HeroInput::doThrow}, {}},
      {true, "G", {&HeroInput::doThrow}, {}},
      {false, "CamControl", {&HeroInput::changeCamState}, {}},
      {true, "Mouse Left", {&HeroInput::doAtk1Down}, {&HeroInput::doAtk1}},  // the captured mouse's buttons
      {true, "Mouse Right", {&HeroInput::doAtk2Down}, {&HeroInput::doAtk2}},
      {true, "F1", {}, {}},  // a camera key: nothing for the hero
  };
  HeroCtrl* hero = SpawnNinja();
  // While swimming the camera request stays unconsumed, so the sampled flag can be read.
  hero->baseState = BaseState::Swim;
  Frame();
  auto expect = [&](const std::vector<Flag>& on, const char* when) {
    for (size_t i = 0; i < std::size(all); ++i) {
      bool want = false;
      for (Flag o : on) want = want || o == all[i];
      EXPECT_EQ(hero->input().*all[i], want) << when << " flag " << i;
    }
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Queue(r.key ? K::KeyDown : K::ButtonDown, r.name);
    Frame();
    // In the frame of the press the held flags are already up too, so the expected set is both
    // lists joined.
    std::vector<Flag> down = r.pressed;
    down.insert(down.end(), r.held.begin(), r.held.end());
    expect(down, "pressed");
    Frame();
    expect(r.held, "held");
    Queue(r.key ? K::KeyUp : K::ButtonUp, r.name);
    Frame();
    expect({}, "released");
  }
  // This point lies exactly on the unit circle (0.36 + 0.64 = 1), so clamping to the unit disc
  // leaves it alone and both axes must arrive unchanged.
  SetStick(-0.6f, 0.8f);
  Frame();
  EXPECT_FLOAT_EQ(hero->h, -0.6f);
  EXPECT_FLOAT_EQ(hero->v, 0.8f);
}

// A remapped key acts at once, through the input system, and its old key stops.
TEST_F(HeroCtrlTest, RemappedKeysMoveTheHeroesActionsWithThem) {
  using K = InputEvent::Kind;
  struct Row {
    const char* button;
    const char* oldKey;
    bool HeroInput::*flag;        // true in the frame the key went down
    const char* mouse = nullptr;  // the captured mouse's button, which stays
  };
  const Row rows[] = {{"Punch", "1", &HeroInput::doAtk1Down, "Mouse Left"},
                      {"Kick", "2", &HeroInput::doAtk2Down, "Mouse Right"},
                      {"SelectWeapon", "C", &HeroInput::doCombat},
                      {"Climb", "E", &HeroInput::doClimb},
                      {"Walk", "X", &HeroInput::doWalk},
                      {"Throw", "G", &HeroInput::doThrow},
                      {"Jump", "Space", &HeroInput::doJumpDown}};
  HeroCtrl* hero = SpawnNinja();
  hero->baseState = BaseState::Swim;  // swimming reads the flags without acting on most of them
  Frame();
  // Kept as a separate copy, since SetBindings below replaces what the input system uses.
  const InputBindings shipped = world.input().Bindings();
  // Reads the flag in the frame of the press, then releases the key and steps again, so that the
  // next call starts with the key up and makes a fresh press.
  auto pressed = [&](const char* key, bool HeroInput::*flag) {
    Queue(K::KeyDown, key);
    Frame();
    const bool on = hero->input().*flag;
    Queue(K::KeyUp, key);
    Frame();
    return on;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    // Starting from the shipped set for each row undoes the previous remap. Otherwise "K" would
    // still be bound to the earlier rows' actions as well.
    InputBindings b = shipped;
    PlayerBindings::RebindButton(b, r.button, "K");
    world.input().SetBindings(b);
    EXPECT_TRUE(pressed("K", r.flag));
    EXPECT_FALSE(pressed(r.oldKey, r.flag));
    if (r.mouse) {
      EXPECT_TRUE(pressed(r.mouse, r.flag));
    }
  }
}

TEST_F(HeroCtrlTest, FootstepPitchFollowsTheStick) {
  SpawnNinja();
  Frame();
  // The engine's stick is clamped to the unit disc, so |h| + |v| stays below 2 (which would give 1.111).
  const struct {
    float x, y, pitch;
  } cases[] = {{0, 0, 0}, {0, 1, 1 / 1.8f}, {0.6f, -0.8f, 1.4f / 1.8f}, {-0.6f, 0.8f, 1.4f / 1.8f}};
  // The expected pitch is (|h| + |v|) / 1.8, so the signs drop out: 0.6 and -0.8 give 1.4 / 1.8,
  // about 0.778, the same as -0.6 and 0.8. With the stick at rest the pitch is 0 while the source
  // stays unmuted.
  for (const auto& c : cases) {
    SetStick(c.x, c.y);
    Frame();
    EXPECT_NEAR(footsteps->pitch(), c.pitch, 1e-4f) << c.x << "," << c.y;
    EXPECT_FALSE(footsteps->mute());
  }
}

TEST_F(HeroCtrlTest, FrozenOutsideGamePlay) {
  HeroCtrl* hero = SpawnNinja();
  SetStick(0, 1);
  Frame();
  EXPECT_FALSE(footsteps->mute());
  const Vec3 start = hero->transform()->position();

  GameConstants::currentGameState = GameState::LevelPaused;
  // Both presses fall in a frame the hero does not sample. Jump is released while still paused and
  // Punch is never released, so after resuming, doAtk1 may be true but neither press may show up
  // late as a Down flag.
  Queue(InputEvent::Kind::ButtonDown, "Punch");
  Queue(InputEvent::Kind::ButtonDown, "Jump");
  Frame();
  EXPECT_TRUE(footsteps->mute());
  EXPECT_FALSE(hero->input().doAtk1Down);
  Queue(InputEvent::Kind::ButtonUp, "Jump");
  // Taken after the first paused frame, so movement still finishing in the frame of the switch is
  // not held against the pause.
  const Vec3 paused = hero->transform()->position();
  Frame(5);
  // The last run stays in the animator, but the hero does not move under the panel.
  EXPECT_NEAR(glm::distance(hero->transform()->position(), paused), 0.0f, 1e-3f);

  GameConstants::currentGameState = GameState::GamePlay;
  Frame();
  // The press made under the panel is gone; the punch button is still held.
  EXPECT_FALSE(hero->input().doAtk1Down);
  EXPECT_FALSE(hero->input().doJumpDown);
  EXPECT_TRUE(hero->input().doAtk1);
  EXPECT_FALSE(footsteps->mute());
  EXPECT_GT(hero->transform()->position().z, start.z);
}

// A level's end switches the hero off in the frame it happens, and a scene
// change destroys him: neither leaves the footstep loop sounding.
TEST_F(HeroCtrlTest, SwitchingOffOrDestroyingTheHeroMutesTheFootsteps) {
  const std::string extra = footsteps->gameObject()->Path();
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "switched off");
    HeroCtrl* hero = SpawnNinja();
    SetStick(0, 1);
    Frame(3);
    ASSERT_FALSE(footsteps->mute());
    // Empties the trace of the start-up and running events, so the later Take returns what the
    // switch-off or destruction caused. The comparison is with a list of exactly one "mute": a
    // second mute, or an unmute after it, would fail.
    AudioTrace::Take();
    if (destroy)
      Destroy(hero->gameObject());
    else
      hero->SetEnabled(false);
    Frame();
    std::vector<std::string> heard;
    for (const AudioEvent& e : AudioTrace::Take())
      if (e.source == extra) heard.push_back(e.event);
    EXPECT_EQ(heard, std::vector<std::string>{"mute"});
    EXPECT_TRUE(footsteps->mute());
    SetStick(0, 0);
    // The switched-off hero still exists and has to go before the next round spawns another; in
    // the other round he has been destroyed already.
    if (!destroy) Destroy(hero->gameObject());
    Frame();
  }
}

// One-frame taps of the camera button at display rates around the 50 Hz
// physics step: every tap turns the view, none is lost between steps.
TEST_F(HeroCtrlTest, EveryCameraButtonTapIsSeenAtAnyFrameRate) {
  HeroCtrl* hero = SpawnNinja();
  // SpawnNinja switched this component off, but its camState can still be set and read.
  auto* camera = hero->GetComponent<HeroCamera>();
  for (double fps : {30.0, 60.0, 144.0}) {
    // Each rate starts from the same view. Orbit would not do, since the camera button leaves that
    // state as it is.
    camera->camState = CameraState::ThirdPerson;
    int turns = 0;
    for (int tap = 0; tap < 30; ++tap) {
      const CameraState before = camera->camState;
      Queue(InputEvent::Kind::ButtonDown, "CamControl");
      // At 144 fps this frame lasts about 6.9 ms, shorter than the 20 ms physics step, so the
      // press can come and go with no step in it. The three frames after it last about 20.8 ms,
      // just enough to contain one.
      world.Step(1, 1.0 / fps);
      Queue(InputEvent::Kind::ButtonUp, "CamControl");
      world.Step(3, 1.0 / fps);  // at least one physics step passes before the next tap
      turns += camera->camState != before ? 1 : 0;
    }
    EXPECT_EQ(turns, 30) << fps << " fps";
  }
}

// Builds the hierarchy by hand, with plain names and no root bone assigned, to show that start-up
// works from the components it finds. The missing root bone is expected to be logged, not to stop
// the rest of the set-up.
TEST_F(HeroCtrlTest, StartUpOnAnySkeleton) {
  GameObject* root = world.Create("Ninja");
  root->tag = "Player";
  auto* body = root->AddComponent<Rigidbody>();
  auto* capsule = root->AddComponent<CapsuleCollider>();
  capsule->center = Vec3(0, 1, 0);
  auto* anim = root->AddComponent<Animator>();
  anim->SetController(Assets::Load<AnimatorController>("anim/hero_base.controller.json"));
  GameObject* limb = world.Create("limb", root->transform());
  auto* limbBody = limb->AddComponent<Rigidbody>();
  auto* limbBox = limb->AddComponent<BoxCollider>();
  auto* leafBall = world.Create("leaf", limb->transform())->AddComponent<SphereCollider>();
  // Weapon models, set through the registry's flat record fields.
  GameObject* sword = world.Create("sword", limb->transform());
  auto* swordBox = sword->AddComponent<BoxCollider>();
  GameObject* scabbard = world.Create("scabbard", limb->transform());
  // The scabbard is the parent of the sheathed model and is not assigned to any weapon field
  // itself, yet its renderer must be off after start-up like the other two.
  GameObject* sheathed = world.Create("sheathed", scabbard->transform());
  std::vector<MeshRenderer*> models;
  for (GameObject* o : {sword, scabbard, sheathed}) models.push_back(o->AddComponent<MeshRenderer>());
  auto* hero = root->AddComponent<HeroCtrl>();
  std::string err;
  ASSERT_TRUE(TypeRegistry::SetField(*hero, "weapons.sword_Hand", Value::ObjectRef(sword), err)) << err;
  ASSERT_TRUE(TypeRegistry::SetField(*hero, "weapons.sword_Holster", Value::ObjectRef(sheathed), err)) << err;
  ASSERT_TRUE(TypeRegistry::SetField(*hero, "animCtrl.swim", Value::String("anim/hero_base.controller.json"), err))
      << err;
  EXPECT_EQ(hero->weapons.sword_Hand.Get(), sword);
  EXPECT_TRUE(hero->animCtrl.swim);
  // These are set after the component was added but before the first Frame, so start-up has to
  // read them at that point: total health becomes 80, the animator's speed 1.5 and the start
  // position (1, 0, 2).
  hero->currentHealth = 80;
  hero->animSpeed = 1.5f;
  root->transform()->SetLocalPosition({1, 0, 2});
  // Checked beforehand so that the weight of 1 after the frame is known to come from the hero's
  // start-up and not from the controller asset.
  ASSERT_EQ(anim->GetLayerWeight(1), 0.0f);

  Frame();
  EXPECT_EQ(body->mass, 3.0f);
  EXPECT_TRUE(body->freezeRotation);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(capsule->isTrigger);
  EXPECT_TRUE(limbBody->isKinematic());
  EXPECT_TRUE(limbBox->isTrigger);
  EXPECT_TRUE(leafBall->isTrigger);
  // The whole tree counts, root included: Ninja, limb, leaf, sword, scabbard and sheathed.
  EXPECT_EQ(hero->boneList().size(), 6u);
  EXPECT_FALSE(swordBox->IsEnabled());
  for (MeshRenderer* r : models) EXPECT_FALSE(r->IsEnabled()) << r->gameObject()->name;
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
  // Layer 8 still collides with itself after start-up; starting a ragdoll is what turns that off.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  EXPECT_EQ(anim->GetLayerWeight(1), 1.0f);
  EXPECT_EQ(anim->speed, 1.5f);
  EXPECT_EQ(hero->getTotalHealth(), 80);
  EXPECT_EQ(hero->liftVector, Vec3(0, 2, 0));
  EXPECT_EQ(hero->startPosition(), Vec3(1, 0, 2));
  EXPECT_EQ(hero->getHUD(), hud);
  EXPECT_EQ(hud->mMap->target.Get(), root->transform());
  EXPECT_EQ(hero->soundManager(), sm);
  EXPECT_TRUE(world.LogContains(kRootBoneLine));
  EXPECT_TRUE(hero->Grounded());  // the probe from the capsule's centre reaches the floor
}

TEST_F(HeroCtrlTest, NinjaTemplateStartsDormant) {
  HeroCtrl* hero = SpawnNinja();
  Frame();
  GameObject* ninja = hero->gameObject();
  EXPECT_EQ(ninja->name, "Ninja");
  EXPECT_EQ(ninja->tag, "Player");
  EXPECT_TRUE(hero->rootBone);
  EXPECT_FALSE(world.LogContains(kRootBoneLine));
  EXPECT_TRUE(hero->animCtrl.baseC);
  EXPECT_EQ(hero->animCtrl.baseC, ninja->GetComponent<Animator>()->controller());
  int solid = 0;
  // Adds one for each collider that is both enabled and not a trigger. The single one allowed
  // means the bones' colliders do not push against the world while he is animated.
  for (Collider* c : ninja->GetComponentsInChildren<Collider>(true)) solid += !c->isTrigger && c->IsEnabled();
  EXPECT_EQ(solid, 1);
  for (Rigidbody* rb : ninja->GetComponentsInChildren<Rigidbody>(true)) {
    // The search returns the hero's own body as well, which is not bound by the bones' rule of
    // being kinematic and on layer 8.
    if (rb->gameObject() == ninja) continue;
    EXPECT_TRUE(rb->isKinematic()) << rb->gameObject()->Path();
    EXPECT_EQ(rb->gameObject()->layer, 8) << rb->gameObject()->Path();
  }
  EXPECT_TRUE(hero->Grounded());
}

TEST_F(HeroCtrlTest, RootMotionOnlyOnFoot) {
  const struct {
    BaseState state;
    bool moves;
  } cases[] = {{BaseState::Base, true},  {BaseState::Combat, true}, {BaseState::Climb, false},
               {BaseState::Swim, false}, {BaseState::Fly, false},   {BaseState::PhysX, false}};
  float x = 0.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    HeroCtrl* hero = SpawnNinja({x, 0, 0});
    // Heroes are placed 4 m apart, at x = 0, 4, 8 and so on up to 20, which is still well inside
    // the floor's 100 m half-width.
    x += 4.0f;
    hero->baseState = c.state;
    hero->swimSpeed = 0.0f;  // the Swim step's own stroke is no root motion
    // Set straight into Climb he holds nothing and would let go at once; with
    // no climb controller the letting go waits.
    if (c.state == BaseState::Climb) hero->animCtrl.climb = nullptr;
    SetStick(0, 1);
    Frame();
    const Vec3 from = hero->transform()->position();
    Frame(25);
    const float moved = hero->transform()->position().z - from.z;
    // Over these 25 frames, half a second, running must cover more than 1 m, while the other
    // states may drift by no more than 1 cm.
    if (c.moves)
      EXPECT_GT(moved, 1.0f);
    else
      EXPECT_NEAR(moved, 0.0f, 0.01f);
    SetStick(0, 0);
    Destroy(hero->gameObject());
    Frame();
  }
}

TEST_F(HeroCtrlTest, RunsAndWalksAtRootMotionSpeed) {
  HeroCtrl* hero = SpawnNinja();
  Frame();
  // Sets the walking flag straight on the animator, lets the gait settle for 0.5 s, measures over
  // 2 s, then gives him 1 s with the stick released so the next measurement does not start from a
  // run. Sideways and vertical drift are checked too, so the z difference is the full distance.
  auto distanceIn2s = [&](bool walking) {
    hero->GetComponent<Animator>()->SetBool("Walking", walking);
    SetStick(0, 1);
    Frame(25);  // settle into the tree
    const Vec3 from = hero->transform()->position();
    Frame(100);
    const Vec3 to = hero->transform()->position();
    SetStick(0, 0);
    Frame(50);
    EXPECT_NEAR(to.x, from.x, 0.05f);
    EXPECT_NEAR(to.y, from.y, 0.05f);
    return to.z - from.z;
  };
  const float run = distanceIn2s(false) / 2.0f;
  const float walk = distanceIn2s(true) / 2.0f;
  // The clips run at 5 and walk at 1.5 m/s; moveSpeed scales both.
  EXPECT_NEAR(run, 5.0f * hero->moveSpeed, 0.15f);
  EXPECT_NEAR(walk, 1.5f * hero->moveSpeed, 0.1f);
}

TEST_F(HeroCtrlTest, SwitchedOffHeroStopsRunning) {
  HeroCtrl* hero = SpawnNinja();
  SetStick(0, 1);
  Frame(25);
  hero->SetEnabled(false);  // what the heads-up display does at a level's end
  // The stick is still pushed forward. One frame is allowed for the switch-off to take effect
  // before the reference position is read.
  Frame();
  const Vec3 at = hero->transform()->position();
  Frame(25);
  EXPECT_NEAR(glm::distance(hero->transform()->position(), at), 0.0f, 0.05f);
}

TEST_F(HeroCtrlTest, ResetKeepsHealthAndState) {
  HeroCtrl* hero = SpawnNinja({2, 0, 3});
  Frame();
  // Everything here is moved away from its start-up value, so the checks can tell what the reset
  // restores (time scale, death flag, position, kinematic body) from what it leaves alone (health
  // and base state).
  hero->currentHealth = 40;
  hero->isDied = true;
  hero->baseState = BaseState::Climb;
  hero->GetComponent<Rigidbody>()->SetKinematic(true);
  hero->transform()->SetPosition({9, 0, 9});
  Time::timeScale = 0.5f;
  Frame();

  hero->ResetPlayerAllStates();
  Animator* anim = hero->GetComponent<Animator>();
  EXPECT_EQ(Time::timeScale, 1.0f);
  EXPECT_FALSE(hero->isDied);
  EXPECT_EQ(hero->transform()->localPosition(), Vec3(2, 0, 3));
  EXPECT_FALSE(hero->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_TRUE(anim->GetBool("isRealive"));
  EXPECT_EQ(hero->currentHealth, 40);
  EXPECT_EQ(hero->baseState, BaseState::Climb);
  // The revive flag stays up for about 3 seconds: still set after 2.9, cleared by 3.1. A change to
  // that delay has to move both steps.
  world.StepSeconds(2.9, kStep);
  EXPECT_TRUE(anim->GetBool("isRealive"));
  world.StepSeconds(0.2, kStep);
  EXPECT_FALSE(anim->GetBool("isRealive"));
}

TEST_F(HeroCtrlTest, CamControlInOrbitIsSwallowed) {
  HeroCtrl* hero = SpawnNinja();
  auto* camera = hero->GetComponent<HeroCamera>();
  camera->camState = CameraState::Orbit;
  Frame();
  Queue(InputEvent::Kind::ButtonDown, "CamControl");
  Frame();
  EXPECT_FALSE(hero->input().changeCamState);  // consumed after the frame's updates
  EXPECT_EQ(camera->camState, CameraState::Orbit);
}

// A ring that moves the game on leaves the hero's body kinematic; one that
// shows the next ring of a chain gives it back, so he walks and swims on.
TEST_F(HeroCtrlTest, RingTriggerJudgesTheLevel) {
  // Order matters, because both cases share one hero: the chained ring gives his body back, while
  // the completing ring leaves it kinematic. Swapped, the second case would start from a kinematic
  // body.
  const struct Case {
    int level;
    bool chained;
    GameState after;
    bool kinematic;
  } cases[] = {{8, true, GameState::GamePlay, false}, {0, false, GameState::LevelCompleted, true}};
  HeroCtrl* hero = SpawnNinja();
  Frame();
  Rigidbody* body = hero->GetComponent<Rigidbody>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    GameConstants::currentLevel = c.level;
    GameConstants::currentGameState = GameState::GamePlay;
    // Cleared so that the 15 checked below must have been set by this round's ring and not left
    // over from the previous one.
    sm->mSoundCurrentID = -1;
    GameObject* ring = world.Create("GoalRing");
    // Placed over the hero standing at the origin, so the physics step itself delivers the
    // trigger, with no direct call to OnTriggerEnter.
    ring->transform()->SetPosition({0, 1, 0});
    ring->AddComponent<SphereCollider>()->isTrigger = true;
    GameObject* next = nullptr;
    if (c.chained) {
      next = world.Create("GoalRing2");
      next->SetActive(false);
      ring->AddComponent<Ring>()->nextRing = Ref<GameObject>(next);
    } else {
      ring->AddComponent<Ring>();
    }
    Frame(2);
    EXPECT_EQ(GameConstants::currentGameState, c.after);
    EXPECT_EQ(body->isKinematic(), c.kinematic);
    EXPECT_EQ(sm->mSoundCurrentID, 15);  // the goal sound
    if (next) {
      EXPECT_TRUE(next->activeSelf());
    }
  }
}

TEST_F(HeroCtrlTest, NamedTriggers) {
  GameConstants::currentLevel = 0;  // a ring there completes the level
  HeroCtrl* hero = SpawnNinja();
  Frame();
  struct Case {
    const char* name;
    int arrows, surrikens;  // after entering
    bool climbBtn;
    bool removed;
  };
  // A pickup adds 10 to its own count, 5 to 15, and its word may sit anywhere in the name, as in
  // "BigArrowsPack" or "xSurrikens2". The climb trigger must match exactly, case included, so
  // "climb" and "Climb2" do nothing. "RingArrows" holds both words, and the ring wins.
  const Case cases[] = {
      {"Arrows", 15, 5, false, true},      {"BigArrowsPack", 15, 5, false, true},
      {"xSurrikens2", 5, 15, false, true}, {"RingArrows", 5, 5, false, true},  // a ring, not a pickup
      {"Climb", 5, 5, true, false},        {"climb", 5, 5, false, false},
      {"Climb2", 5, 5, false, false},      {"Crate", 5, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameConstants::currentGameState = GameState::GamePlay;
    hero->maxArrowContains = hero->maxSurrikenContains = 5;
    hud->isClimbBtnVisible = false;
    GameObject* o = world.Create(c.name);
    // Far from the hero at the origin, so physics does not report an overlap and the direct calls
    // below are the ones being judged.
    o->transform()->SetPosition({50, 0, 50});
    auto* sphere = o->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    if (std::string(c.name).find("Ring") != std::string::npos) o->AddComponent<Ring>();
    // Turns false once the object is gone, which lets the test ask about removal without touching
    // a dead pointer.
    Ref<GameObject> ref(o);
    hero->OnTriggerEnter(*sphere);
    EXPECT_EQ(hero->maxArrowContains, c.arrows);
    EXPECT_EQ(hero->maxSurrikenContains, c.surrikens);
    EXPECT_EQ(hud->isClimbBtnVisible, c.climbBtn);
    // True for pickups alone: 15 + 5 is 20, while the other rows stay at 5 + 5. The collider must
    // be off as soon as the call returns, before the object itself is removed.
    if (c.arrows + c.surrikens > 10) {
      EXPECT_FALSE(sphere->IsEnabled());
      EXPECT_EQ(test::TakeRequestedEffect(*sm), 15);
    }
    // Leaving is run for every name, and the climb button must be hidden afterwards whether or not
    // entering had shown it.
    hero->OnTriggerExit(*sphere);
    EXPECT_FALSE(hud->isClimbBtnVisible);
    Frame();
    EXPECT_EQ(static_cast<bool>(ref), !c.removed);
    if (ref) Destroy(o);
    // Entering the ring at level 0 completes the level and leaves the body kinematic, so it is
    // made dynamic again for the next row.
    hero->GetComponent<Rigidbody>()->SetKinematic(false);
  }

  // With the key already held, the gate must open within the call itself; no frame is stepped
  // before the check.
  GameObject* gate = world.Create("LockupGate");
  auto* door = gate->AddComponent<Door>();
  door->isKeyExist = true;
  auto* box = gate->AddComponent<BoxCollider>();
  hero->OnTriggerEnter(*box);
  EXPECT_TRUE(door->isGateOpen);
}

}  // namespace
}  // namespace kage
