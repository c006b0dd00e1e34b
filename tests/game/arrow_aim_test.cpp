// The aim ring against the shot itself: the shipped captain, the real arrow
// and shuriken, loosed from 5 to 25 m, head on and from aslant, at his middle
// and along his edges. Red must mean the projectile strikes him, white that
// it goes by.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "fixtures/guard_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"
#include "game/weapons/aim_mark.h"

namespace kage {
namespace {

constexpr float kFlight = 1.5f;  // s: long enough for 25 m from a standing start

struct Launch {
  const char* projectile;
  WeaponState weapon;
};

class ArrowAimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arrowPoint = rig.world.Create("ArrowPosition", rig.heroObject->transform());
    arrowPoint->transform()->SetLocalPosition({0, 1.42f, 0.75f});
    handPoint = rig.world.Create("surrikenHandPosition", rig.heroObject->transform());
    handPoint->transform()->SetLocalPosition({0.25f, 1.2f, 0.5f});
    handPoint->transform()->SetLocalRotation(math::Euler(0, 90, 0));  // shurikens fly along their -X
    mark = rig.heroObject->AddComponent<AimMark>();
    mark->hero = rig.hero;
    mark->from = arrowPoint->transform();
    mark->throwFrom = handPoint->transform();
    mark->layers = ~((1u << 8) | (1u << 10));  // as the hero carries it
    rig.hero->baseState = BaseState::Combat;
    camera = rig.world.Create("Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
  }

  EnemyAI* SpawnCaptain(const Vec3& at, float yaw) {
    std::string err;
    auto tmpl = Assets::Load<Template>("templates/npc/captain.json", &err);
    EXPECT_TRUE(tmpl) << err;
    if (!tmpl) return nullptr;
    auto* guard = Instantiate(*tmpl, at, math::Euler(0, yaw, 0))->GetComponent<EnemyAI>();
    guard->rangeDistance = 0.5f;  // stands where he is, as the captain at his post does
    return guard;
  }

  GameObject* Launcher(const Launch& l) const { return l.weapon == WeaponState::Bow ? arrowPoint : handPoint; }

  // Stands the hero `distance` from the captain's centre, heading `bearing`,
  // so the projectile's line passes `side` metres beside the centre; the
  // camera behind him, as the chase view puts it.
  void Aim(const Launch& l, const Vec3& guard, float bearing, float distance, float side) {
    const Quat turn = math::Euler(0, bearing, 0);
    const Vec3 across = turn * math::kRight;
    const float launchAside = Launcher(l)->transform()->localPosition().x;
    const Vec3 hero = guard - turn * math::kForward * distance + across * (side - launchAside);
    rig.PlaceHero(hero);
    rig.heroObject->transform()->SetRotation(turn);
    camera->transform()->SetPosition(hero + Vec3(0, 2, 0) - turn * math::kForward * 4.0f);
    camera->transform()->SetRotation(turn);
  }

  void Loose(const Launch& l) {
    auto tmpl = Assets::Load<Template>(l.projectile);
    ASSERT_TRUE(tmpl) << l.projectile;
    const Transform* at = Launcher(l)->transform();
    Instantiate(*tmpl, at->position(), at->rotation());
  }

  test::GuardRig rig;
  AimMark* mark = nullptr;
  // The hero's spawn points, and the view behind him.
  GameObject *arrowPoint = nullptr, *handPoint = nullptr, *camera = nullptr;
};

TEST_F(ArrowAimTest, ARedRingMeansTheShotStrikesTheCaptain) {
  const Launch launches[] = {{"templates/weapons/arrow.json", WeaponState::Bow},
                             {"templates/weapons/surriken.json", WeaponState::None}};
  const Vec3 post(0, 0, 0);
  // The captain faces -x, as at the guard house; bearings are the shot's heading.
  const float captainYaw = 270.0f;
  // His body box is 0.6 m across and 0.5 m deep: the middle is always red,
  // 0.5 m aside always white. Along the edges the ring may go either way, but
  // red must still strike; white there may be grazed by the arrow's width.
  enum class Ring { Red, White, Either };
  struct Line {
    float side;
    Ring ring;
  };
  const Line lines[] = {{0.0f, Ring::Red},      {0.15f, Ring::Red},    {-0.15f, Ring::Red},    {0.22f, Ring::Either},
                        {-0.22f, Ring::Either}, {0.27f, Ring::Either}, {-0.27f, Ring::Either}, {0.31f, Ring::Either},
                        {-0.31f, Ring::Either}, {0.5f, Ring::White}};
  for (const Launch& l : launches) {
    for (const float bearing : {90.0f, 67.0f, 120.0f}) {
      for (const float distance : {5.0f, 11.0f, 18.0f, 25.0f}) {
        for (const Line& line : lines) {
          SCOPED_TRACE(testing::Message() << l.projectile << " bearing " << bearing << " at " << distance << " m, "
                                          << line.side << " m aside");
          EnemyAI* captain = SpawnCaptain(post, captainYaw);
          ASSERT_NE(captain, nullptr);
          rig.hero->weaponState = l.weapon;
          Aim(l, post, bearing, distance, line.side);
          rig.Frame(2);
          const bool onTarget = mark->onTarget();
          if (line.ring != Ring::Either) {
            EXPECT_EQ(onTarget, line.ring == Ring::Red);
          }
          const int health = captain->currentHealth;
          Loose(l);
          rig.Seconds(kFlight);
          const bool struck = captain->currentHealth < health;
          if (onTarget || line.ring == Ring::White) {
            EXPECT_EQ(struck, onTarget);
          }
          Destroy(captain->gameObject());
          rig.Frame();
        }
      }
    }
  }
}

}  // namespace
}  // namespace kage
