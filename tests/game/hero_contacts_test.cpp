// The hero's melee blows land through his own hit zones: a limb zone switched
// on by a clip event strikes a guard it touches while his state carries an
// attack tag, once per target and swing. And through his body: a guard's own
// hit zone that bumps into him while he attacks strikes that guard.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/hero_rig.h"
#include "fixtures/stand_in_targets.h"
#include "game/hero/hero_ctrl.h"
#include "game/weapons/player_weapon.h"

namespace kage {
namespace {

using test::StandInCivilian;
using test::StandInGuard;

class HeroContactsTest : public ::testing::Test {
 protected:
  test::HeroRig rig;
  SphereCollider* zone = nullptr;

  void SetUp() override {
    rig.Spawn([&](HeroCtrl&) {
      // A forearm bone with its ragdoll body, and the right-hand zone below it.
      GameObject* arm = rig.Part("rightLowerArm", nullptr, false);
      arm->transform()->SetLocalPosition({0, 1.2f, 0});
      arm->AddComponent<Rigidbody>();
      arm->AddComponent<CapsuleCollider>()->radius = 0.05f;
      GameObject* hand = rig.Part("HitZone_RightHand", arm, false);
      hand->tag = "Weapon";
      hand->transform()->SetLocalPosition({0, 0, 0.5f});
      zone = hand->AddComponent<SphereCollider>();
      zone->radius = 0.25f;
      hand->AddComponent<PlayerWeapon>()->currentWeapon = PlayerWeapon::Weapon::Right_Hand;
    });
  }

  template <typename T>
  T* Body(const char* name, const char* tag, const Vec3& at, const Vec3& size) {
    GameObject* o = rig.world.Create(name);
    o->tag = tag;
    o->transform()->SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    o->AddComponent<Rigidbody>()->SetKinematic(true);
    return o->AddComponent<T>();
  }
};

TEST_F(HeroContactsTest, PunchStrikesAGuardOncePerSwing) {
  auto* guard = Body<StandInGuard>("Guard", "Enemy", {0, 1.2f, 0.8f}, Vec3(0.6f));
  auto* civilian = Body<StandInCivilian>("Passer", "Civillion", {0.3f, 1.2f, 0.6f}, Vec3(0.2f));
  EXPECT_TRUE(zone->isTrigger);
  EXPECT_FALSE(zone->IsEnabled());  // limbs strike only while a clip holds them on

  // Touching without an attack state: nothing, and the zone goes off again.
  rig.hero->HitZoneOn(1);
  rig.Frame(3);
  EXPECT_EQ(guard->hits, 0);
  EXPECT_FALSE(zone->IsEnabled());

  // Held, the punch chains into the second: two swings, one blow each.
  rig.Press("Punch");
  rig.Seconds(0.3);
  EXPECT_TRUE(rig.hero->stateInfo().IsName("PunchCombo.Punch1"));
  EXPECT_TRUE(zone->IsEnabled());  // the clip's event
  EXPECT_EQ(guard->hits, 1);
  EXPECT_EQ(guard->lastPower, 20);
  EXPECT_TRUE(guard->lastDefend);
  rig.Seconds(0.4);
  EXPECT_TRUE(rig.hero->stateInfo().IsName("PunchCombo.Punch2"));
  EXPECT_EQ(guard->hits, 2);
  rig.Release("Punch");
  rig.Seconds(1.0);
  EXPECT_TRUE(rig.hero->stateInfo().IsName("Idle"));
  EXPECT_EQ(guard->hits, 2);
  EXPECT_FALSE(zone->IsEnabled());
  EXPECT_EQ(civilian->deaths, 0);  // only bodies tagged "Enemy" take the hero's blows
}

// Standing still, the hero turns to the guard locked on to him when he
// strikes, if that guard is at hand; a farther one draws no turn, and a
// throw keeps the heading the player aimed.
TEST_F(HeroContactsTest, AStrikeStandingStillTurnsToTheLockedGuardAtHand) {
  for (const float distance : {0.8f, 6.0f}) {
    auto* guard = Body<StandInGuard>("Guard", "Enemy", {distance, 1.2f, 0}, Vec3(0.6f));
    rig.hero->transform()->SetRotation(Quat(1, 0, 0, 0));
    rig.hero->ememyForTarget = guard->transform();
    rig.Tap("Throw");
    rig.Seconds(0.8);
    EXPECT_NEAR(rig.hero->transform()->forward().z, 1.0f, 1e-3f) << distance;
    rig.Press("Punch");
    rig.Seconds(0.3);
    rig.Release("Punch");
    const bool near = distance < 1.0f;
    EXPECT_NEAR(rig.hero->transform()->forward().x, near ? 1.0f : 0.0f, 1e-3f) << distance;
    EXPECT_EQ(guard->hits, near ? 1 : 0) << distance;
    rig.Seconds(1.0);
    Destroy(guard->gameObject());
    rig.Frame();
  }
}

// A guard with a torso and a fist of its own (a hit zone tagged "Weapon").
struct FistGuard {
  StandInGuard* guard = nullptr;
  Collider* torso = nullptr;
  Collider* fist = nullptr;

  FistGuard(test::HeroRig& rig, const Vec3& at, const char* tag = "Enemy") {
    GameObject* o = rig.world.Create("Guard");
    o->tag = tag;
    o->transform()->SetPosition(at);
    torso = o->AddComponent<BoxCollider>();
    static_cast<BoxCollider*>(torso)->size = Vec3(0.5f, 1.6f, 0.4f);
    o->AddComponent<Rigidbody>()->SetKinematic(true);
    guard = o->AddComponent<StandInGuard>();
    GameObject* f = rig.world.Create("Fist", o->transform());
    f->tag = "Weapon";
    f->transform()->SetLocalPosition({0, 0.4f, -0.45f});
    auto* box = f->AddComponent<BoxCollider>();
    box->size = Vec3(0.15f);
    fist = box;
    f->AddComponent<PlayerWeapon>()->currentWeapon = PlayerWeapon::Weapon::Left_Leg;
  }
};

TEST(HeroBodyContact, AGuardsHitZoneBumpingIntoAnAttackingHeroStrikesThatGuard) {
  test::HeroRig rig;
  rig.Spawn();
  rig.Press("Punch");
  rig.Seconds(0.1);
  ASSERT_TRUE(rig.hero->stateInfo().IsTag("Attack1"));
  // The guard steps in fist first: its zone strikes it once, with the zone's power.
  FistGuard g(rig, {0, 0.8f, 3.0f});
  g.guard->transform()->SetPosition({0, 0.8f, 0.7f});
  rig.Frame(3);
  EXPECT_EQ(g.guard->hits, 1);
  EXPECT_EQ(g.guard->lastPower, 30);
}

TEST(HeroBodyContact, OneBlowAtMostAndOnlyThroughAnEnemysZone) {
  test::HeroRig rig;
  rig.Spawn();
  FistGuard enemy(rig, {5, 0.8f, 0});
  FistGuard passer(rig, {-5, 0.8f, 0}, "Civillion");
  // A contact as the physics reports it to the hero, point by point.
  auto bump = [&](FistGuard& g, const std::vector<Collider*>& points) {
    Collision c;
    c.collider = points.front();
    c.rigidbody = g.guard->GetComponent<Rigidbody>();
    c.gameObject = g.guard->gameObject();
    for (Collider* o : points) c.contacts.push_back({Vec3(0.0f), Vec3(0.0f), 0.0f, nullptr, o});
    rig.hero->OnCollisionEnter(c);
  };

  bump(enemy, {enemy.fist});
  EXPECT_EQ(enemy.guard->hits, 0);  // the hero is not attacking

  rig.Press("Punch");
  rig.Seconds(0.1);
  ASSERT_TRUE(rig.hero->stateInfo().IsTag("Attack1"));
  struct Case {
    const char* what;
    FistGuard* g;
    std::vector<Collider*> points;
    int hits;
  };
  const Case cases[] = {
      {"the torso only", &enemy, {enemy.torso}, 0},
      {"a body not tagged Enemy", &passer, {passer.fist}, 0},
      {"torso, then the fist twice", &enemy, {enemy.torso, enemy.fist, enemy.fist}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = c.g->guard->hits;
    bump(*c.g, c.points);
    EXPECT_EQ(c.g->guard->hits - before, c.hits);
  }
}

}  // namespace
}  // namespace kage
