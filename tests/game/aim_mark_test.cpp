// The aim ring: shown for the bow and for shurikens in empty hands, where
// the hero's heading meets the first thing ahead; red on a guard the shot
// would hurt; none in the water or on a wall.
#include "game/weapons/aim_mark.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "fixtures/hero_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/weapons/straw_target.h"

namespace kage {
namespace {

TEST(AimMarkTest, RingsWhereTheNextProjectileWouldStrike) {
  test::HeroRig rig;
  AimMark* mark = nullptr;
  rig.Spawn([&](HeroCtrl& h) { mark = h.gameObject()->AddComponent<AimMark>(); });
  GameObject* cam = rig.world.Create("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->transform()->SetPosition({0, 1.4f, -4});  // behind the hero, looking his way (+z)
  GameObject* guard = rig.world.Create("Guard");
  guard->tag = "Enemy";
  guard->AddComponent<BoxCollider>()->size = Vec3(0.6f, 1.8f, 0.5f);
  auto* target = guard->AddComponent<StrawTarget>();

  struct Row {
    WeaponState weapon;
    int stars;
    float guardX;
    bool visible, onTarget;
    BaseState base = BaseState::Base;
    bool shielded = false;  // arrows and shurikens glance off him
  };
  const Row rows[] = {
      {WeaponState::Bow, 5, 0.0f, true, true},
      {WeaponState::Bow, 5, 2.0f, true, false},
      {WeaponState::None, 5, 0.0f, true, true},
      {WeaponState::None, 0, 0.0f, false, false},
      {WeaponState::Sword, 5, 0.0f, false, false},
      {WeaponState::None, 5, 0.0f, false, false, BaseState::Swim},
      {WeaponState::Bow, 5, 0.0f, true, false, BaseState::Base, true},
  };
  for (const Row& r : rows) {
    rig.hero->weaponState = r.weapon;
    rig.hero->baseState = r.base;
    rig.hero->maxSurrikenContains = r.stars;
    target->isArrowAndSurrikenAccepted = r.shielded;
    guard->transform()->SetPosition({r.guardX, 0.9f, 10});
    rig.Frame(2);
    const int row = static_cast<int>(&r - rows);
    EXPECT_EQ(mark->visible(), r.visible) << row;
    EXPECT_EQ(mark->onTarget(), r.onTarget) << row;
    if (!r.onTarget) continue;
    EXPECT_NEAR(mark->aimPoint().z, 9.75f, 0.01f) << row;  // the guard's near face
    EXPECT_NEAR(mark->screenPosition().x, 640.0f, 1.0f) << row;
  }
}

}  // namespace
}  // namespace kage
