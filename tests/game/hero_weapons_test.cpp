// The hero's weapons: the select-weapon cycle with its models, bow shots and
// their arrows, shuriken throws and the ammunition they use.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "fixtures/hero_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/hud.h"

namespace kage {
namespace {

struct ArmedHero {
  test::HeroRig rig;
  GameObject *swordHand = nullptr, *swordHolster = nullptr, *scabbard = nullptr;
  GameObject *bowHand = nullptr, *bowHolster = nullptr, *quiver = nullptr, *nockedArrow = nullptr;
  GameObject* arrowSpawn = nullptr;

  // The hero with the sword and bow models asked for, an arrow and a shuriken template.
  HeroCtrl* Spawn(bool sword, bool bow) {
    return rig.Spawn([&](HeroCtrl& h) {
      if (sword) {
        swordHand = rig.Part("SwordHand");
        swordHand->AddComponent<BoxCollider>();
        scabbard = rig.Part("Scabbard");
        swordHolster = rig.Part("SwordHolster", scabbard);
        h.weapons.sword_Hand = swordHand;
        h.weapons.sword_Holster = swordHolster;
      }
      if (bow) {
        bowHand = rig.Part("BowHand");
        bowHolster = rig.Part("BowHolster");
        quiver = rig.Part("Quiver");
        nockedArrow = rig.Part("NockedArrow");
        h.weapons.bow_Hand = bowHand;
        h.weapons.bow_Holster = bowHolster;
        h.weapons.bow_Quiver = quiver;
        h.weapons.bow_Arrow = nockedArrow;
      }
      arrowSpawn = rig.Part("ArrowPosition", nullptr, false);
      rig.Part("Aim", arrowSpawn, false);
      arrowSpawn->transform()->SetLocalPosition({0, 1.5f, 0.5f});
      h.ArrowPosition = arrowSpawn;
      h.Arrow = Template("ArrowTemplate", "TestArrow");
      h.surrikenHandPosition = rig.Part("SurrikenHand", nullptr, false);
      h.weapons.surrikens = Template("SurrikenTemplate", "TestSurriken");
    });
  }
  GameObject* Template(const char* name, const char* tag) {
    GameObject* o = rig.world.Create(name);
    o->tag = tag;
    o->transform()->SetPosition({100, 0, 100});
    return o;
  }
  // Copies made of a template (the template itself carries the tag too).
  static int Copies(const char* tag) { return static_cast<int>(GameObject::FindGameObjectsWithTag(tag).size()) - 1; }
  static bool Shown(GameObject* model) { return model->GetComponent<MeshRenderer>()->IsEnabled(); }
  void Select(double thenWait = 1.0) {
    rig.Tap("SelectWeapon");
    rig.Seconds(thenWait);
  }
};

class HeroWeaponsTest : public ::testing::Test, public ArmedHero {};

TEST(HeroWeapons, CycleSkipsWeaponsWithoutAHolster) {
  using W = WeaponState;
  const struct Case {
    bool sword, bow;
    std::vector<W> cycle;  // the weapon in hand after each press
  } cases[] = {{true, true, {W::Sword, W::Bow, W::None, W::Sword}},
               {true, false, {W::Sword, W::None, W::Sword}},
               {false, true, {W::Bow, W::None, W::Bow}},
               {false, false, {W::None, W::None}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sword " << c.sword << ", bow " << c.bow);
    ArmedHero t;
    HeroCtrl* hero = t.Spawn(c.sword, c.bow);
    for (size_t i = 0; i < c.cycle.size(); ++i) {
      t.rig.Tap("SelectWeapon");
      t.rig.Seconds(1.0);
      EXPECT_EQ(t.rig.TakeSound(), 14) << "press " << i;  // with the draw, or with the wrap to bare hands
      EXPECT_EQ(hero->weaponState, c.cycle[i]) << "press " << i;
      EXPECT_EQ(hero->GetBaseState(), c.cycle[i] == W::None ? BaseState::Base : BaseState::Combat) << "press " << i;
      EXPECT_EQ(t.rig.anim->GetBool("Sword"), c.cycle[i] == W::Sword);
      EXPECT_EQ(t.rig.anim->GetBool("Bow"), c.cycle[i] == W::Bow);
    }
  }
}

TEST_F(HeroWeaponsTest, ModelsFollowTheWeaponInHand) {
  Spawn(true, true);
  auto* swordBox = swordHand->GetComponent<BoxCollider>();
  GameObject* aim = arrowSpawn->transform()->GetChild(0)->gameObject();
  for (GameObject* m : {swordHand, swordHolster, scabbard, bowHand, bowHolster, quiver}) EXPECT_FALSE(Shown(m));

  rig.Tap("SelectWeapon");
  EXPECT_TRUE(Shown(swordHolster));  // still sheathed until the draw is done
  EXPECT_TRUE(Shown(scabbard));
  EXPECT_TRUE(swordBox->IsEnabled());
  rig.Seconds(0.35);
  EXPECT_TRUE(Shown(swordHand));
  EXPECT_FALSE(Shown(swordHolster));
  EXPECT_FALSE(aim->activeSelf());

  Select();  // sheathe, then the bow
  EXPECT_FALSE(swordBox->IsEnabled());
  EXPECT_FALSE(Shown(swordHand));
  EXPECT_FALSE(Shown(swordHolster));
  EXPECT_FALSE(Shown(scabbard));
  EXPECT_TRUE(Shown(bowHand));
  EXPECT_FALSE(Shown(bowHolster));
  EXPECT_TRUE(Shown(quiver));
  EXPECT_TRUE(aim->activeSelf());

  Select();  // the bow on the back, bare hands
  EXPECT_FALSE(Shown(bowHand));
  EXPECT_FALSE(Shown(bowHolster));
  EXPECT_FALSE(Shown(quiver));
  EXPECT_FALSE(aim->activeSelf());
}

// Presses while a weapon is drawn or put away, or before the cycle goes on, are ignored.
TEST_F(HeroWeaponsTest, SelectPressDuringAChangeIsIgnored) {
  HeroCtrl* hero = Spawn(true, false);
  rig.Tap("SelectWeapon");
  rig.Seconds(0.1);
  rig.Tap("SelectWeapon");  // inside the sword's 0.3 s draw
  rig.Seconds(1.0);
  EXPECT_EQ(hero->weaponState, WeaponState::Sword);
  EXPECT_EQ(hero->GetBaseState(), BaseState::Combat);

  rig.Tap("SelectWeapon");  // sheathe; 0.65 s later the cycle wraps to bare hands
  rig.Seconds(0.4);
  EXPECT_EQ(hero->GetBaseState(), BaseState::Base);
  rig.Tap("SelectWeapon");  // in the pause: must not step the cycle on its own
  rig.Seconds(1.0);
  EXPECT_EQ(hero->weaponState, WeaponState::None);
  EXPECT_EQ(hero->GetBaseState(), BaseState::Base);
}

TEST(HeroWeapons, BowShotsUseOneArrowEach) {
  const struct Case {
    int arrows;
    int presses;  // 0.4 s apart
    int shotSound;
    int flown, left;
  } cases[] = {{0, 1, 0, 0, 0}, {1, 2, 8, 1, 0}, {3, 1, 8, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arrows << " arrows, " << c.presses << " presses");
    ArmedHero t;
    HeroCtrl* hero = t.Spawn(false, true);
    t.Select();
    ASSERT_EQ(hero->weaponState, WeaponState::Bow);
    hero->maxArrowContains = c.arrows;
    t.rig.TakeSound();
    for (int i = 0; i < c.presses; ++i) {
      t.rig.Tap("Punch");
      if (i == 0) {
        EXPECT_EQ(t.rig.TakeSound(), c.shotSound);
        EXPECT_EQ(t.rig.anim->GetBool("Attack1"), c.arrows > 0);  // no arrows: cleared in the same step
      }
      t.rig.Seconds(0.4);
      if (i == 0 && c.arrows > 0) {
        EXPECT_TRUE(ArmedHero::Shown(t.nockedArrow));  // nocked 0.2 s after the press
      }
    }
    t.rig.Tap("Kick");  // the bow has no second attack
    EXPECT_FALSE(t.rig.anim->GetBool("Attack2"));
    t.rig.Seconds(1.0);
    EXPECT_EQ(ArmedHero::Copies("TestArrow"), c.flown);
    EXPECT_EQ(hero->maxArrowContains, c.left);
    if (c.flown > 0) {
      EXPECT_FALSE(ArmedHero::Shown(t.nockedArrow));  // gone from the bow with the arrow
    }
  }
}

TEST(HeroWeapons, AnArrowStartsOnHisSideOfAWallHeFaces) {
  // The spawn point is 0.5 m ahead of him: a wall nearer than that must not let
  // the arrow start behind it; a guard there is still to be hit.
  struct Case {
    const char* what;
    float wallZ;  // face of a 0.2 m board across his way; 0: none
    float spawnZ;
  } cases[] = {{"open ground", 0.0f, 0.5f}, {"a wall at 0.35 m", 0.35f, 0.30f}, {"a wall beyond the point", 0.8f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArmedHero t;
    HeroCtrl* hero = t.Spawn(false, true);
    if (c.wallZ > 0.0f) {
      GameObject* wall = t.rig.world.Create("Wall");
      wall->transform()->SetPosition({0, 1.5f, c.wallZ + 0.1f});
      wall->AddComponent<BoxCollider>()->size = Vec3(3, 3, 0.2f);
    }
    t.Select();
    ASSERT_EQ(hero->weaponState, WeaponState::Bow);
    t.rig.Tap("Punch");
    t.rig.Seconds(1.2);
    const auto arrows = GameObject::FindGameObjectsWithTag("TestArrow");
    ASSERT_EQ(arrows.size(), 2u);  // the template and the one shot
    const GameObject* shot = arrows[0]->name == "ArrowTemplate" ? arrows[1] : arrows[0];
    const Vec3 at = hero->transform()->InverseTransformPoint(shot->transform()->position());
    EXPECT_NEAR(at.z, c.spawnZ, 0.02f);
    EXPECT_NEAR(at.y, 1.5f, 0.02f);
  }
}

TEST_F(HeroWeaponsTest, PickupDuringAReleaseAddsAtOnce) {
  HeroCtrl* hero = Spawn(false, true);
  Select();
  hero->maxArrowContains = 1;
  rig.Tap("Punch");
  rig.Seconds(0.5);
  GameObject* pickup = rig.world.Create("ArrowsPack");
  auto* sphere = pickup->AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  hero->OnTriggerEnter(*sphere);
  EXPECT_EQ(hero->maxArrowContains, 11);
  rig.Seconds(0.6);
  EXPECT_EQ(hero->maxArrowContains, 10);
  EXPECT_EQ(Copies("TestArrow"), 1);
}

TEST_F(HeroWeaponsTest, ShurikenThrows) {
  HeroCtrl* hero = Spawn(false, false);
  hero->maxSurrikenContains = 0;
  rig.Tap("Throw");
  EXPECT_FALSE(rig.anim->GetBool("Throw"));
  EXPECT_NE(rig.TakeSound(), 7);
  rig.Seconds(1.0);
  EXPECT_EQ(Copies("TestSurriken"), 0);
  EXPECT_EQ(hero->maxSurrikenContains, 0);

  hero->maxSurrikenContains = 2;
  rig.Tap("Throw");
  EXPECT_EQ(rig.TakeSound(), 7);
  EXPECT_EQ(hero->maxSurrikenContains, 1);
  rig.Seconds(0.2);
  EXPECT_EQ(Copies("TestSurriken"), 0);  // it leaves the hand 0.3 s after the press
  rig.Tap("Throw");                       // one throw at a time
  rig.Seconds(0.2);
  EXPECT_EQ(Copies("TestSurriken"), 1);
  EXPECT_EQ(hero->maxSurrikenContains, 1);
  rig.Seconds(0.3);
  rig.Tap("Throw");
  rig.Seconds(0.4);
  EXPECT_EQ(Copies("TestSurriken"), 2);
  EXPECT_EQ(hero->maxSurrikenContains, 0);
}

// The attack buttons follow the weapon in hand, with the icon atlas's pictures,
// and are hidden while a change is pending.
TEST_F(HeroWeaponsTest, AttackButtonsFollowTheWeapon) {
  HeroCtrl* hero = Spawn(true, true);
  HUD* hud = rig.hud;
  auto button = [&](const char* name) {
    return rig.world.Create(name, hud->transform())->AddComponent<Button>();
  };
  Button* punch = button("PunchButton");
  Button* kick = button("KickButton");
  Button* weapon = button("WeaponButton");
  hud->punchBtn = punch;
  hud->kickBtn = kick;
  hud->selectWeaponBtn = weapon;
  hud->movesSprites = {"slash", "slash2", "arrowshot", "foot", "fist"};  // as the level's display lists them
  hud->weaponSprites = {"fist", "sword", "bow"};
  hud->setPlayerController(hero->gameObject());
  const struct Step {
    const char *punch, *kick, *weapon;
    bool kickShown;
  } steps[] = {{"slash", "slash2", "sword", true}, {"arrowshot", "slash2", "bow", false}, {"fist", "foot", "fist", true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.weapon);
    rig.Tap("SelectWeapon");
    if (s.weapon != std::string("sword")) {
      rig.Seconds(0.3);  // put away, the next draw pending
      EXPECT_FALSE(punch->gameObject()->activeSelf());
      EXPECT_FALSE(weapon->gameObject()->activeSelf());
    }
    rig.Seconds(1.0);
    EXPECT_EQ(punch->sprite, s.punch);
    EXPECT_EQ(kick->sprite, s.kick);
    EXPECT_EQ(weapon->sprite, s.weapon);
    EXPECT_TRUE(punch->gameObject()->activeSelf());
    EXPECT_EQ(kick->gameObject()->activeSelf(), s.kickShown);
  }
}

}  // namespace
}  // namespace kage
