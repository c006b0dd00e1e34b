// Straw targets from their real template, struck by real projectiles and by a
// hand's hit zone.
#include "game/weapons/straw_target.h"

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/session/game_constants.h"
#include "game/weapons/player_weapon.h"

namespace kage {
namespace {

class StrawTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto tmpl = Assets::Load<Template>("templates/weapons/straw_target.json");
    ASSERT_TRUE(tmpl);
    target = Instantiate(*tmpl, Vec3(0, 0, 6), math::Euler(0.0f, 180.0f, 0.0f))->GetComponent<StrawTarget>();
    ASSERT_TRUE(target);
  }

  // Launched at chest height straight at the target, 6 m away along +Z.
  Ref<GameObject> Launch(const char* path, const Quat& facing) {
    auto tmpl = Assets::Load<Template>(path);
    return Ref<GameObject>(Instantiate(*tmpl, Vec3(0, 1.3f, 0), facing));
  }
  Ref<GameObject> Arrow() { return Launch("templates/weapons/arrow.json", Quat(1, 0, 0, 0)); }
  // A shuriken flies along its own -X: turned so that points at +Z.
  Ref<GameObject> Surriken() { return Launch("templates/weapons/surriken.json", math::Euler(0.0f, 90.0f, 0.0f)); }

  // Steps until the projectile is gone; false if it never was.
  bool StepUntilGone(const Ref<GameObject>& p) {
    for (int i = 0; i < 120 && p; ++i) {
      const int before = target->health;
      world.Step();
      // The frame that dealt the blow also took the projectile away.
      if (target->health != before) {
        EXPECT_FALSE(p);
      }
    }
    return !p;
  }

  test::SessionGuard session;
  test::TestWorld world;
  StrawTarget* target = nullptr;
};

TEST_F(StrawTargetTest, AnArrowFellsItAndIsGoneTheSameFrame) {
  EXPECT_EQ(target->gameObject()->tag, "Enemy");
  ASSERT_TRUE(StepUntilGone(Arrow()));
  EXPECT_EQ(target->health, 0);
  EXPECT_TRUE(target->isDown());
  EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, 1);
  world.StepSeconds(1.0);
  // Lying on its back: the post points along the ground, and it stays there.
  const Vec3 up = target->transform()->rotation() * Vec3(0, 1, 0);
  EXPECT_LT(std::abs(up.y), 0.05f);
  world.StepSeconds(2.0);
  EXPECT_LT(std::abs((target->transform()->rotation() * Vec3(0, 1, 0)).y), 0.05f);
}

TEST_F(StrawTargetTest, TwoShurikensTakeItDown) {
  ASSERT_TRUE(StepUntilGone(Surriken()));
  EXPECT_EQ(target->health, 50);
  EXPECT_FALSE(target->isDown());
  ASSERT_TRUE(StepUntilGone(Surriken()));
  EXPECT_TRUE(target->isDown());
  EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 2);
}

TEST_F(StrawTargetTest, APunchLowersHealthAndADownedTargetTakesNoMore) {
  auto* fist = world.Create("HitZone_RightHand")->AddComponent<PlayerWeapon>();
  fist->currentWeapon = PlayerWeapon::Weapon::Right_Hand;
  fist->WeaponAttack(target->gameObject());
  EXPECT_EQ(target->health, 80);
  for (int i = 0; i < 4; ++i) fist->WeaponAttack(target->gameObject());
  EXPECT_EQ(target->health, 0);
  EXPECT_TRUE(target->isDown());
  fist->WeaponAttack(target->gameObject());
  EXPECT_EQ(target->health, 0);
}

}  // namespace
}  // namespace kage
