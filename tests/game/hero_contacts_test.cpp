// The hero's melee blows land through his own hit zones: a limb zone switched
// on by a clip event strikes a guard it touches while his state carries an
// attack tag, once per target and swing.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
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

}  // namespace
}  // namespace kage
