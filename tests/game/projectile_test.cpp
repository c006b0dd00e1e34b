// Arrows and shurikens from their real templates: the drive, the release
// window, the arrow's travelling view and the lifetime.
#include "game/weapons/projectile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/weapons/player_weapon.h"

namespace kage {
namespace {

constexpr const char* kArrow = "templates/weapons/arrow.json";
constexpr const char* kSurriken = "templates/weapons/surriken.json";

class ProjectileTest : public ::testing::Test {
 protected:
  // Turned a quarter about the vertical, so its own axes are not the world's.
  GameObject* Spawn(const char* path, bool gravity = false) {
    // A load failure is recorded with EXPECT because ASSERT cannot be used in a function that
    // returns a value. The caller gets null and has to check it.
    auto tmpl = Assets::Load<Template>(path);
    EXPECT_TRUE(tmpl) << path;
    if (!tmpl) return nullptr;
    GameObject* p = Instantiate(*tmpl, Vec3(0, 2, 0), kTurn);
    // Gravity is off unless asked for, so that speed and direction come from the drive alone.
    p->GetComponent<Rigidbody>()->SetUseGravity(gravity);
    return p;
  }
  static float Speed(GameObject* p) { return glm::length(p->GetComponent<Rigidbody>()->velocity()); }

  // Turns the projectile's own +Z to world +X and its own -X to world +Z.
  static inline const Quat kTurn = math::Euler(0.0f, 90.0f, 0.0f);
  test::SessionGuard session;
  test::TestWorld world;
};

// The arrow is driven along its +Z and the shuriken along its -X, so each path has its own axis to
// compare with after the turn.
TEST_F(ProjectileTest, FliesAlongItsOwnAxisAndKeepsSpeedingUp) {
  struct Case {
    const char* path;
    Vec3 ownAxis;
    PlayerWeapon::Weapon kind;
  };
  for (const Case& c : {Case{kSurriken, Vec3(-1, 0, 0), PlayerWeapon::Weapon::Surriken},
                        Case{kArrow, Vec3(0, 0, 1), PlayerWeapon::Weapon::Arrow}}) {
    SCOPED_TRACE(c.path);
    GameObject* p = Spawn(c.path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tag, "Weapon");
    EXPECT_EQ(p->GetComponent<PlayerWeapon>()->currentWeapon, c.kind);
    world.StepSeconds(0.1);
    const float early = Speed(p);
    world.StepSeconds(0.2);
    const Vec3 v = p->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(early, 1.0f);
    // A single push at launch would leave the speed level or falling. Growing by half between 0.1
    // s and 0.3 s shows that the drive keeps acting.
    EXPECT_GT(glm::length(v), early * 1.5f);
    // A dot product above 0.999 allows about 2.5 degrees between the flight and the turned axis.
    EXPECT_GT(glm::dot(glm::normalize(v), kTurn * c.ownAxis), 0.999f);
  }
}

TEST_F(ProjectileTest, OnlyAContactAfterTheReleaseTimeStopsTheDrive) {
  struct Case {
    double at;
    const char* other;
    bool stops;
  };
  // The 0.1 s row falls before the release time and the others after it. "Enemy" is ignored only
  // as a whole name, since "Enemy Guard" does stop the arrow.
  const Case cases[] = {{0.1, "Ninja", false}, {0.3, "Wall", true}, {0.3, "Enemy", false}, {0.3, "Enemy Guard", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.other) + " at " + std::to_string(c.at));
    GameObject* p = Spawn(kArrow);
    GameObject* other = world.Create(c.other);
    world.StepSeconds(c.at);
    // The contact is made by hand and passed straight to the handler. The other object has no
    // collider, so physics adds no contact of its own with it.
    Collision hit;
    hit.gameObject = other;
    p->GetComponent<DestoryWeapon>()->OnCollisionEnter(hit);
    EXPECT_EQ(p->GetComponent<DestoryWeapon>()->isCollide, c.stops);
    const float before = Speed(p);
    world.StepSeconds(0.1);
    // Compares two truths, so it checks both ways: a stopped arrow must not gain speed and a
    // driven one must.
    EXPECT_EQ(Speed(p) <= before, c.stops);  // drag alone slows it
    Destroy(p);
    Destroy(other);
  }
}

TEST_F(ProjectileTest, AShurikenThatHitsAWallLiesUndrivenUntilItsLifetimeEnds) {
  GameObject* wall = world.Create("Wall");
  wall->transform()->SetPosition(Vec3(0, 2, 8));  // its own -X, turned, points to world +Z
  // One unit thick and centred at z 8, so the near face is at z 7.5. The limit of 7.6 below leaves
  // a little room for contact depth.
  wall->AddComponent<BoxCollider>()->size = Vec3(6, 6, 1);
  GameObject* floor = world.Create("Floor");
  floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);
  // The reference turns false once the object is destroyed, so it can still be tested at the end,
  // when a plain pointer would dangle.
  Ref<GameObject> p(Spawn(kSurriken, /*gravity=*/true));
  world.StepSeconds(1.0);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->GetComponent<DestoryWeapon>()->isCollide);
  EXPECT_LT(p->transform()->position().z, 7.6f);  // stopped at the wall, not through it
  // At 9.8 s in all it is still there and at 10.1 s it is gone, which brackets a life of ten
  // seconds that the hit on the wall does not cut short.
  world.StepSeconds(8.8);
  EXPECT_TRUE(p);
  world.StepSeconds(0.3);
  EXPECT_FALSE(p);
}

TEST_F(ProjectileTest, AnArrowShowsItsViewForOneSecondAndAShurikenNever) {
  GameObject* arrow = Spawn(kArrow);
  GameObject* surriken = Spawn(kSurriken);
  GameObject* spare = world.Create("Spare", surriken->transform());  // a child 1 it must leave alone
  spare->SetActive(false);
  // The view is the arrow's child 1, so the order of children in the template matters.
  GameObject* view = arrow->transform()->GetChild(1)->gameObject();
  EXPECT_FALSE(view->activeSelf());  // hidden in the template
  // Seen at 0.5 s and hidden again by 1.1 s, while the arrow itself flies on.
  world.StepSeconds(0.5);
  EXPECT_TRUE(view->activeSelf());
  EXPECT_FALSE(spare->activeSelf());
  world.StepSeconds(0.6);
  EXPECT_FALSE(view->activeSelf());
  EXPECT_FALSE(spare->activeSelf());
}

}  // namespace
}  // namespace kage
