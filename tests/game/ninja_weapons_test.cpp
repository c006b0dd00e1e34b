// The ninja template's weapons: each model on its bone, the hit zones that
// deal his blows, the spawn points and the projectile templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/camera/hero_camera.h"
#include "game/hero/hero_ctrl.h"
#include "game/weapons/player_weapon.h"
#include "game/weapons/projectile.h"

namespace kage {
namespace {

using W = PlayerWeapon::Weapon;

// Records the names of what enters the trigger, in order and with repeats kept. It is added to a
// zone while the test runs, so it sees just the contacts made after that.
class TouchLog : public Behaviour {
 public:
  std::vector<std::string> entered;
  void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject()->name); }
};

// Each test gets its own floor and ninja, both built in SetUp and stepped once, so the test bodies
// start from a hero whose components have already run a frame.
class NinjaWeaponsTest : public ::testing::Test {
 protected:
  // The floor is 1 high and centred at y -0.5, which puts its top at y 0, where the ninja is
  // placed. His camera component is switched off before the first Step so that it does not run
  // there.
  void SetUp() override {
    GameObject* floor = world.Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);
    auto tmpl = Assets::Load<Template>("templates/ninja.json");
    ASSERT_TRUE(tmpl);
    ninja = Instantiate(*tmpl, Vec3(0.0f), Quat(1, 0, 0, 0));
    ninja->GetComponent<HeroCamera>()->SetEnabled(false);
    hero = ninja->GetComponent<HeroCtrl>();
    world.Step();
  }
  // Walks the ninja's transforms depth first with its own stack and returns the first object with
  // that name. A miss records a failure but does not end the test, so callers still have to guard
  // against null.
  GameObject* Find(const std::string& name) {
    std::vector<Transform*> open{ninja->transform()};
    while (!open.empty()) {
      Transform* t = open.back();
      open.pop_back();
      if (t->gameObject()->name == name) return t->gameObject();
      open.insert(open.end(), t->children().begin(), t->children().end());
    }
    ADD_FAILURE() << "no " << name;
    return nullptr;
  }

  // Declared before the world, so it is built first and torn down only after the world is gone.
  test::SessionGuard session;
  test::TestWorld world;
  GameObject* ninja = nullptr;
  HeroCtrl* hero = nullptr;
};

TEST_F(NinjaWeaponsTest, ModelsAndHitZonesSitOnTheirBones) {
  const Weapons& w = hero->weapons;
  struct Case {
    GameObject* model;
    const char* parent;
    int kind;  // -1: deals no blow
  };
  // The sword in the hand is the one entry that is both a visible model and a dealer of blows. The
  // holstered copy, the bow parts and the arrow must carry no PlayerWeapon at all.
  const Case cases[] = {
      {w.sword_Hand.Get(), "rightHand", 6},      {w.sword_Holster.Get(), "Scabbard", -1},
      {w.bow_Hand.Get(), "leftHand", -1},        {w.bow_Holster.Get(), "chest", -1},
      {w.bow_Quiver.Get(), "chest", -1},         {w.bow_Arrow.Get(), "bow_Hand", -1},
      {Find("HitZone_LeftHand"), "leftHand", 0}, {Find("HitZone_RightHand"), "rightHand", 1},
      {Find("HitZone_LeftFoot"), "leftFoot", 2}, {Find("HitZone_RightFoot"), "rightFoot", 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.model);
    SCOPED_TRACE(c.model->name);
    EXPECT_EQ(c.model->transform()->parent()->gameObject()->name, c.parent);
    // rfind with position 0 can match only at the start, so this is a prefix test:
    // "HitZone_LeftFoot" gives false and "sword_Hand" gives true. Zones must have no renderer and
    // models at least one.
    const bool isModel = c.model->name.rfind("HitZone_", 0) != 0;
    EXPECT_EQ(!c.model->GetComponents<MeshRenderer>().empty(), isModel);
    auto* zone = c.model->GetComponent<PlayerWeapon>();
    if (c.kind < 0) {
      EXPECT_FALSE(zone);
      continue;
    }
    ASSERT_TRUE(zone);
    EXPECT_EQ(static_cast<int>(zone->currentWeapon), c.kind);
    EXPECT_EQ(c.model->tag, "Weapon");
    Collider* col = c.model->GetComponent<Collider>();
    ASSERT_TRUE(col);
    EXPECT_TRUE(col->isTrigger);
    EXPECT_FALSE(col->IsEnabled());  // live only while a blow is dealt
  }
  // The holstered sword's parent is the scabbard, which must bring three renderers of its own.
  EXPECT_EQ(w.sword_Holster->transform()->parent()->gameObject()->GetComponents<MeshRenderer>().size(), 3u);
  // Shown only while the bow is selected.
  EXPECT_FALSE(hero->ArrowPosition->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_TRUE(hero->surrikenHandPosition);
  // Unarmed at start: every model hidden, the nocked arrow too.
  for (GameObject* m : {w.sword_Hand.Get(), w.sword_Holster.Get(), w.bow_Hand.Get(), w.bow_Holster.Get(),
                        w.bow_Quiver.Get(), w.bow_Arrow.Get()})
    for (MeshRenderer* r : m->GetComponents<MeshRenderer>()) EXPECT_FALSE(r->IsEnabled()) << m->name;

  struct Shot {
    GameObject* prototype;
    bool surriken;
    W kind;
  };
  // The weapon kind and the isSurriken flag sit on two separate components of the prototype, so
  // both are checked: a mismatch would make a projectile fly as one thing and strike as another.
  for (const Shot& s : {Shot{hero->Arrow.Get(), false, W::Arrow}, Shot{w.surrikens.Get(), true, W::Surriken}}) {
    ASSERT_TRUE(s.prototype);
    EXPECT_EQ(s.prototype->GetComponent<DestoryWeapon>()->isSurriken, s.surriken);
    EXPECT_EQ(s.prototype->GetComponent<PlayerWeapon>()->currentWeapon, s.kind);
  }
}

// A collider under a dormant bone body would sit out of the world: each hit
// zone has a body of its own, so once switched on it meets what it touches.
TEST_F(NinjaWeaponsTest, ASwitchedOnHitZoneMeetsWhatItTouches) {
  // One hand, one foot and the sword stand for the three sorts of zone. Each pass builds and
  // removes its own guard, since all the guards share one name.
  for (GameObject* zone : {Find("HitZone_RightHand"), Find("HitZone_LeftFoot"), hero->weapons.sword_Hand.Get()}) {
    SCOPED_TRACE(zone->name);
    GameObject* guard = world.Create("Guard");
    guard->tag = "Enemy";
    // The collider's centre is an offset in the zone's own axes, so it is turned by the zone's
    // rotation before being added to its position. Without that the guard could miss a zone on a
    // tilted bone.
    guard->transform()->SetPosition(zone->transform()->position() + zone->transform()->rotation() *
                                                                        zone->GetComponent<Collider>()->center);
    guard->AddComponent<BoxCollider>()->size = Vec3(0.2f);
    auto* log = zone->AddComponent<TouchLog>();
    // The guard already overlaps the zone here, so an empty log shows that a disabled collider
    // reports nothing.
    world.Step(3);
    EXPECT_TRUE(log->entered.empty());
    // Nothing has to move for the contact to appear: enabling the collider over a guard that is
    // already inside must be enough to raise the enter event.
    zone->GetComponent<Collider>()->SetEnabled(true);
    world.Step(3);
    // Searches the log instead of comparing all of it, because the zone may touch other things,
    // such as the floor.
    EXPECT_NE(std::find(log->entered.begin(), log->entered.end(), "Guard"), log->entered.end());
    zone->GetComponent<Collider>()->SetEnabled(false);
    Destroy(guard);
    // Lets the removal take effect before the next zone's guard is made.
    world.Step();
  }
}

}  // namespace
}  // namespace kage
