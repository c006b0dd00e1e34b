#include "game/weapons/player_weapon.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/stand_in_targets.h"
#include "fixtures/test_world.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {
namespace {

using EnemyDummy = test::StandInGuard;
using CivilianDummy = test::StandInCivilian;

class PlayerWeaponTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* e = world.Create("Guard");
    e->tag = "Enemy";
    enemy = e->AddComponent<EnemyDummy>();
    GameObject* c = world.Create("Villager");
    c->tag = "Civillion";
    civilian = c->AddComponent<CivilianDummy>();
    GameObject* h = world.Create("Ninja");
    h->tag = "Player";
    hero = h->AddComponent<HeroCtrl>();
    zone = world.Create("Zone")->AddComponent<PlayerWeapon>();
  }

  // The kind stays on the zone after the call, so a later direct WeaponAttack uses the last one
  // set here.
  void Strike(PlayerWeapon::Weapon w, GameObject* target) {
    zone->currentWeapon = w;
    zone->WeaponAttack(target);
  }

  test::SessionGuard session;
  test::TestWorld world;
  EnemyDummy* enemy = nullptr;
  CivilianDummy* civilian = nullptr;
  HeroCtrl* hero = nullptr;
  PlayerWeapon* zone = nullptr;
};

TEST_F(PlayerWeaponTest, EachKindDeliversItsPowerAndFlags) {
  using W = PlayerWeapon::Weapon;
  struct Case {
    W kind;
    int power;
    bool canBlock, isArrow;
    int heroLoss;
  };
  // The hero loses half the power of a blow: an arrow of 1000 costs him 500, a leg of 30 costs him
  // 15. Only the two projectiles cannot be blocked, and only the arrow sets the arrow flag.
  const Case cases[] = {
      {W::Left_Hand, 20, true, false, 10}, {W::Right_Hand, 20, true, false, 10}, {W::Left_Leg, 30, true, false, 15},
      {W::Right_Leg, 30, true, false, 15}, {W::Arrow, 1000, false, true, 500},   {W::Surriken, 50, false, false, 25},
      {W::Sword, 50, true, false, 25},     {W::Sheild, 10, true, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // The enemy is shared by all rows, so the hit count is compared with its value just before the
    // strike.
    const int hits = enemy->hits;
    Strike(c.kind, enemy->gameObject());
    EXPECT_EQ(enemy->hits, hits + 1);
    EXPECT_EQ(enemy->lastPower, c.power);
    EXPECT_EQ(enemy->lastDefend, c.canBlock);
    EXPECT_EQ(enemy->lastArrow, c.isArrow);

    // Restores the hero for each row. Otherwise the losses would add up, and the row after the
    // arrow would start from far less than 1000.
    hero->currentHealth = 1000;
    hero->isDied = false;
    Strike(c.kind, hero->gameObject());
    EXPECT_EQ(hero->currentHealth, 1000 - c.heroLoss);
  }
  // Arrows and shurikens count every hit that got through, the hero's included.
  EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 2);
  // One strike on the enemy and one on the hero, for this kind as for the arrow.
  EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 2);
}

// The weakest and the strongest kinds are treated alike: no power is weighed, and each strike
// reports a death, even to a civilian already struck. The counter goes up by one because only the
// second blow is a projectile.
TEST_F(PlayerWeaponTest, AnyBlowKillsACivilianAndProjectilesStillCount) {
  Strike(PlayerWeapon::Weapon::Left_Hand, civilian->gameObject());
  Strike(PlayerWeapon::Weapon::Arrow, civilian->gameObject());
  EXPECT_EQ(civilian->deaths, 2);
  EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 1);
}

TEST_F(PlayerWeaponTest, UnknownKindsAndTagsDoNothing) {
  // 8 and -1 lie just outside the eight kinds, so neither may reach the enemy, although its tag is
  // right.
  Strike(static_cast<PlayerWeapon::Weapon>(8), enemy->gameObject());
  Strike(static_cast<PlayerWeapon::Weapon>(-1), enemy->gameObject());
  EXPECT_EQ(enemy->hits, 0);
  GameObject* wall = world.Create("Wall");
  wall->AddComponent<EnemyDummy>();  // an enemy target without the tag is not one
  Strike(PlayerWeapon::Weapon::Arrow, wall);
  EXPECT_EQ(wall->GetComponent<EnemyDummy>()->hits, 0);
  EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 1);  // counted before the tag is looked at
  // There is nothing to assert: returning from a null target without a crash is the check.
  zone->WeaponAttack(nullptr);
}

// With isArrowAndSurrikenAccepted true the enemy turns projectiles away. The warning goes to a HUD
// object, which is therefore made and tagged before the first strike.
TEST_F(PlayerWeaponTest, ShieldTurnsProjectilesAwayWithAWarning) {
  GameObject* h = world.Create("HUD");
  h->tag = "HUD";
  HUD* hud = h->AddComponent<HUD>();
  enemy->isArrowAndSurrikenAccepted = true;
  Strike(PlayerWeapon::Weapon::Surriken, enemy->gameObject());
  Strike(PlayerWeapon::Weapon::Arrow, enemy->gameObject());
  EXPECT_EQ(enemy->hits, 0);
  EXPECT_TRUE(hud->warnningDisplayed());
  // A projectile that is turned away is not counted, unlike one that strikes an untagged wall.
  EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 0);
  EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 0);
  // A shield does not stop a sword.
  Strike(PlayerWeapon::Weapon::Sword, enemy->gameObject());
  EXPECT_EQ(enemy->hits, 1);
}

}  // namespace
}  // namespace kage
