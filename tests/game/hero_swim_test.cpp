// The hero in water: wading where it is shallow, floating at his depth where it
// is deep, diving where the camera looks, the tilt toward the view, walking
// out up a bank, and the drawn weapon put away on the way in.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "fixtures/hero_rig.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

// The rig's hero on the real swim controller, a camera to look with, and a
// pool: a water volume standing on the floor, `depth` deep, kept far off
// until he is put in it.
class HeroSwimTest : public ::testing::Test {
 protected:
  test::HeroRig rig;
  GameObject* camera = nullptr;
  GameObject* water = nullptr;
  BoxCollider* volume = nullptr;
  GameObject *swordHand = nullptr, *swordHolster = nullptr;

  HeroCtrl* Spawn() {
    camera = rig.world.Create("Camera");
    camera->tag = "MainCamera";
    water = rig.world.Create("WaterTrigger");
    volume = water->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    water->transform()->SetPosition({0, -50, 0});
    return rig.Spawn([&](HeroCtrl& h) {
      h.animCtrl.baseC = test::HeroRig::Controller();
      h.animCtrl.swim = Assets::Load<AnimatorController>("anim/hero_swim.controller.json");
      ASSERT_TRUE(h.animCtrl.swim);
      h.baseDrag = 0.25f;
      h.groundedDistance = 1.1f;  // as on the ninja: 0.2 m below his soles
      swordHand = rig.Part("SwordHand");
      swordHand->AddComponent<BoxCollider>();
      swordHolster = rig.Part("SwordHolster");
      h.weapons.sword_Hand = swordHand;
      h.weapons.sword_Holster = swordHolster;
    });
  }
  // Water from the floor up to `depth`, 20 m square around the origin.
  void Fill(float depth) {
    volume->size = Vec3(20, depth, 20);
    water->transform()->SetPosition({0, depth / 2, 0});
    rig.Frame(2);
  }
  void Look(float pitchDown) { camera->transform()->SetRotation(math::Euler(pitchDown, 0, 0)); }
  float Height() const { return rig.hero->transform()->position().y; }
  bool InState(const char* tag) const { return rig.anim->GetCurrentAnimatorStateInfo(0).IsTag(tag); }
  static bool Shown(GameObject* model) { return model->GetComponent<MeshRenderer>()->IsEnabled(); }
  // The water's drag takes its share of the swimming speed within each step.
  void ExpectSwimSpeed(const Vec3& vel) const {
    EXPECT_GT(glm::length(vel), 0.95f * rig.hero->swimSpeed);
    EXPECT_LE(glm::length(vel), rig.hero->swimSpeed + 1e-3f);
  }
};

// Water shallower than his floating depth holds him on his feet, wading;
// deeper water lifts him off the floor to bob about 1.6 m under the surface.
TEST_F(HeroSwimTest, WadesInShallowWaterAndFloatsInDeep) {
  const struct Case {
    float depth;
    bool afloat;
    const char* tag;
  } cases[] = {{1.0f, false, "Wade"}, {1.5f, false, "Wade"}, {3.0f, true, "Swim"}, {6.0f, true, "Swim"}};
  HeroCtrl* hero = Spawn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Fill(c.depth);
    ASSERT_EQ(hero->baseState, BaseState::Swim);
    EXPECT_FALSE(rig.body->useGravity());
    EXPECT_NEAR(hero->waterSurface(), c.depth, 1e-4f);
    float low = 1e9f, high = -1e9f;
    rig.Seconds(8.0);
    for (int i = 0; i < 300; ++i) {
      rig.Frame();
      low = std::min(low, Height());
      high = std::max(high, Height());
    }
    EXPECT_EQ(hero->Grounded(), !c.afloat);
    EXPECT_TRUE(InState(c.tag));
    EXPECT_NEAR(rig.anim->GetFloat("WaterLevel"), hero->DistToSurf(), 0.01f);  // as of the last step
    EXPECT_EQ(rig.body->drag, hero->waterDrag);
    if (c.afloat) {
      // The bob stays within a hand's breadth of the floating depth.
      EXPECT_GT(c.depth - high, hero->offsetToSurf - 0.15f);
      EXPECT_LT(c.depth - low, hero->offsetToSurf + 0.15f);
    } else {
      EXPECT_NEAR(high, 0.0f, 0.05f);
    }
    // Wading or afloat, pushing the stick moves him at swimming speed; in
    // shallow water along his own heading, in deep water where the camera looks.
    Look(0.0f);
    rig.SetStick(0, 1);
    rig.Frame(10);
    const Vec3 vel = rig.body->velocity();
    ExpectSwimSpeed(vel);
    EXPECT_GT(vel.z / glm::length(vel), 0.999f);
    rig.SetStick(0, 0);
    hero->transform()->SetPosition({0, 0, 0});
    water->transform()->SetPosition({0, -50, 0});
    rig.Frame(2);
    ASSERT_EQ(hero->baseState, BaseState::Base);
    rig.Seconds(1.0);
  }
}

// Deep, pushing forward with the camera pitched down dives along the view;
// once he is on the bottom he goes on along it.
TEST_F(HeroSwimTest, DivesWhereTheCameraLooksAndSwimsAlongTheBottom) {
  HeroCtrl* hero = Spawn();
  Fill(5.0f);
  rig.Seconds(8.0);
  ASSERT_FALSE(hero->Grounded());
  ASSERT_GT(hero->DistToSurf(), hero->offsetToSurf - 0.2f);
  Look(30.0f);
  rig.SetStick(0, 1);
  rig.Frame(3);
  const Vec3 view = camera->transform()->forward();
  ExpectSwimSpeed(rig.body->velocity());
  EXPECT_GT(glm::dot(math::Normalize(rig.body->velocity()), view), 0.999f);
  rig.Seconds(1.0);
  EXPECT_TRUE(InState("Swim"));
  EXPECT_GT(hero->DistToSurf(), 2.2f);
  rig.Seconds(2.0);  // 3.4 m of depth at 1.25 m/s down: on the bottom by now
  EXPECT_TRUE(hero->Grounded());
  EXPECT_NEAR(Height(), 0.0f, 0.1f);
  const float z = hero->transform()->position().z;
  rig.Seconds(0.5);
  // The floor takes the downward part (and a little more, by friction).
  const float along = (hero->transform()->position().z - z) / 0.5f;
  EXPECT_GT(along, 0.7f * hero->swimSpeed * std::cos(glm::radians(30.0f)));
  EXPECT_LT(along, hero->swimSpeed * std::cos(glm::radians(30.0f)));
  EXPECT_NEAR(Height(), 0.0f, 0.1f);
}

// Wading off the edge of a shelf into deep water, still pushing forward: he
// sinks to his depth while he drifts on, out over the deep, not back against
// the shelf.
TEST_F(HeroSwimTest, SwimsOnOffTheEdgeOfAShelf) {
  HeroCtrl* hero = Spawn();
  GameObject* shelf = rig.world.Create("Shelf");
  shelf->AddComponent<BoxCollider>()->size = Vec3(20, 1.6f, 10);
  shelf->transform()->SetPosition({0, 0.8f, -4.5f});  // its edge half a metre ahead
  rig.body->SetPosition({0, 1.6f, -1.0f});
  rig.Frame(2);
  Fill(2.4f);  // 0.8 m over the shelf
  rig.Seconds(1.0);
  ASSERT_TRUE(InState("Wade"));
  Look(10.0f);
  rig.SetStick(0, 1);
  float lowest = 1e9f;
  for (int i = 0; i < 180; ++i) {
    rig.Frame();
    lowest = std::min(lowest, Height());
  }
  EXPECT_GT(hero->transform()->position().z, 3.0f);
  EXPECT_LT(lowest, 2.4f - hero->offsetToSurf);  // down to his depth and on from there

  // Afloat above his floating depth he drifts the way he pushes while he
  // sinks back to it: forward, not backward.
  rig.SetStick(0, 0);
  rig.Seconds(6.0);
  ASSERT_FALSE(hero->Grounded());
  hero->offsetToSurf = hero->DistToSurf() + 0.5f;
  Look(0.0f);
  rig.SetStick(0, 1);
  rig.Frame(10);
  EXPECT_GT(rig.body->velocity().z, 0.1f);
  EXPECT_LT(rig.body->velocity().y, -0.5f);
}

// The body tilts toward the view while he is off the bottom: the view's angle
// to his up less 90 degrees, 140 past 150; only forward tilts over 5 degrees show.
TEST_F(HeroSwimTest, TiltsTowardTheView) {
  const struct Case {
    float pitchDown;
    float tilt;
  } cases[] = {{0.0f, 0.0f}, {30.0f, 30.0f}, {65.0f, 140.0f}, {-10.0f, -10.0f}};
  HeroCtrl* hero = Spawn();
  Fill(5.0f);
  rig.Seconds(6.0);
  Transform* hips = hero->rootBone.Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitchDown);
    Look(c.pitchDown);
    rig.Seconds(10.0);
    ASSERT_FALSE(hero->Grounded());
    EXPECT_NEAR(hero->diveTilt(), c.tilt, 0.5f);
    // The floating clips keep the hips within 45 degrees of upright; a tilt
    // past 90 turns them head down.
    const float hipsUp = math::Angle(hips->up(), math::kUp);
    EXPECT_EQ(hipsUp > 90.0f, c.tilt > 90.0f) << hipsUp;
  }
  // On the bottom the tilt goes back to none.
  Look(65.0f);
  Fill(1.0f);
  rig.Seconds(10.0);
  ASSERT_TRUE(hero->Grounded());
  EXPECT_NEAR(hero->diveTilt(), 0.0f, 0.5f);
}

// Wading up a bank out of the water gives him back his weight, his drag and
// the ground controller; a drawn sword went into its holster on the way in,
// and comes back to his hand with his first blow.
TEST_F(HeroSwimTest, PutsTheSwordAwayAndWalksOutUpABank) {
  HeroCtrl* hero = Spawn();
  rig.Tap("SelectWeapon");
  rig.Seconds(1.0);
  ASSERT_EQ(hero->weaponState, WeaponState::Sword);
  ASSERT_TRUE(Shown(swordHand));

  // Shallow water that ends 3 m ahead, where a bank rises out of it.
  volume->size = Vec3(4, 0.8f, 6);
  water->transform()->SetPosition({0, 0.4f, 0});
  GameObject* bank = rig.world.Create("Bank");
  bank->AddComponent<BoxCollider>()->size = Vec3(4, 0.2f, 8);
  bank->transform()->SetPosition({0, 0.0f, 2.0f});
  bank->transform()->SetRotation(math::Euler(-12, 0, 0));
  rig.Frame(2);
  ASSERT_EQ(hero->baseState, BaseState::Swim);
  EXPECT_EQ(hero->weaponState, WeaponState::Sword);  // put away, still selected
  rig.Seconds(1.5);
  EXPECT_FALSE(Shown(swordHand));
  EXPECT_TRUE(Shown(swordHolster));
  EXPECT_FALSE(rig.anim->GetBool("Sword"));

  rig.SetStick(0, 1);
  for (int i = 0; i < 240 && hero->baseState == BaseState::Swim; ++i) rig.Frame();
  EXPECT_EQ(hero->baseState, BaseState::Base);
  EXPECT_GT(Height(), 0.25f);  // up the bank, not through the end of the water
  EXPECT_TRUE(rig.body->useGravity());
  EXPECT_EQ(rig.body->drag, hero->baseDrag);
  EXPECT_EQ(hero->waterSurface(), 0.0f);
  EXPECT_EQ(rig.anim->controller(), test::HeroRig::Controller());

  // On dry ground his first blow draws the sword he still has selected.
  rig.SetStick(0, 0);
  rig.Seconds(0.5);
  rig.Tap("Punch");
  rig.Seconds(0.5);
  EXPECT_EQ(hero->baseState, BaseState::Combat);
  EXPECT_EQ(hero->weaponState, WeaponState::Sword);
  EXPECT_TRUE(Shown(swordHand));
  EXPECT_TRUE(rig.anim->GetBool("Sword"));
}

// Swimming into a quay whose top stands a little over the water, he hauls
// himself up on to it; one too high for a hand over the edge stops him.
struct Quay {
  float overWater;
  bool out;
};
class HeroHaulOutTest : public HeroSwimTest, public ::testing::WithParamInterface<Quay> {};

TEST_P(HeroHaulOutTest, OnToALedgeAtTheWaterLine) {
  const Quay c = GetParam();
  HeroCtrl* hero = Spawn();
  const float depth = 2.4f, top = depth + c.overWater;
  GameObject* quay = rig.world.Create("Quay");
  quay->AddComponent<BoxCollider>()->size = Vec3(20, top, 6);
  quay->transform()->SetPosition({0, top / 2, 5.0f});  // its face 2 m ahead
  rig.Frame(2);
  Fill(depth);
  rig.Seconds(3.0);
  ASSERT_FALSE(hero->Grounded());
  Look(0.0f);
  rig.SetStick(0, 1);
  rig.Seconds(4.0);
  EXPECT_EQ(hero->baseState == BaseState::Base, c.out);
  if (c.out) {
    // Up on its edge (the rig has no walk to carry him further).
    EXPECT_GT(hero->transform()->position().z, 1.6f);
    EXPECT_NEAR(Height(), top, 0.1f);
  } else {
    EXPECT_LT(Height(), depth);
  }
}

INSTANTIATE_TEST_SUITE_P(Quays, HeroHaulOutTest, ::testing::Values(Quay{0.4f, true}, Quay{0.6f, true}, Quay{1.5f, false}));

}  // namespace
}  // namespace kage
