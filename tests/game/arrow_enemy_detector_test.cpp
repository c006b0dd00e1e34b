#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/npc/arrow_enemy_detector.h"

namespace kage {
namespace {

const Color kOwn{0.9f, 0.8f, 0.3f, 0.3f};
const Color kGreen{0, 1, 0, 1};
const Color kRed{1, 0, 0, 1};

// A detector box at the origin, with bodies that walk in and out of it.
struct DetectorScene {
  test::SessionGuard session;
  test::TestWorld world;
  GameObject* volume = nullptr;
  MeshRenderer* mesh = nullptr;
  ArrowEnemyDetector* detector = nullptr;

  DetectorScene() {
    volume = world.Create("ArrowEnemyDetector");
    volume->AddComponent<BoxCollider>()->isTrigger = true;
    volume->GetComponent<BoxCollider>()->size = Vec3(2.0f);
    mesh = volume->AddComponent<MeshRenderer>();
    mesh->color = kOwn;
    detector = volume->AddComponent<ArrowEnemyDetector>();
  }

  // A floating body tagged `tag`, placed by hand.
  GameObject* Walker(const std::string& name, const std::string& tag, const Vec3& at) {
    GameObject* o = world.Create(name);
    o->tag = tag;
    o->transform()->SetPosition(at);
    o->AddComponent<SphereCollider>()->radius = 0.3f;
    o->AddComponent<Rigidbody>()->SetUseGravity(false);
    return o;
  }
};

TEST(ArrowEnemyDetectorTest, DefaultsAndFields) {
  ArrowEnemyDetector d;
  EXPECT_EQ(d.green, kGreen);
  EXPECT_EQ(d.red, kRed);
  const TypeInfo* info = TypeRegistry::Find("ArrowEnemyDetector");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->FindField("green"), nullptr);
  EXPECT_NE(info->FindField("red"), nullptr);
}

// Through the physics step: a guard walking in turns it green, walking out
// red; the hero walking through changes nothing; start-up changes nothing.
TEST(ArrowEnemyDetectorTest, AGuardWalkingThroughTurnsItGreenThenRed) {
  DetectorScene s;
  GameObject* guard = s.Walker("Guard", "Enemy", Vec3(0, 0, -5));
  GameObject* hero = s.Walker("Ninja", "Player", Vec3(0, 0, 5));
  s.world.Step(5);
  EXPECT_EQ(s.mesh->color, kOwn);

  hero->transform()->SetPosition(Vec3(0, 0, 0));
  s.world.Step(5);
  EXPECT_EQ(s.mesh->color, kOwn) << "another tag changed it";

  guard->transform()->SetPosition(Vec3(0.3f, 0, 0));
  s.world.Step(5);
  EXPECT_EQ(s.mesh->color, kGreen);

  guard->transform()->SetPosition(Vec3(0, 0, -5));
  hero->transform()->SetPosition(Vec3(0, 0, 5));
  s.world.Step(5);
  EXPECT_EQ(s.mesh->color, kRed);
}

// The events one by one: a leaving guard paints it red even with another
// still inside, until that one's next stay; other tags never paint.
TEST(ArrowEnemyDetectorTest, EachEventPaintsByTheColliderItNames) {
  DetectorScene s;
  auto* guardA = s.Walker("GuardA", "Enemy", Vec3(0, 0, -9))->GetComponent<SphereCollider>();
  auto* guardB = s.Walker("GuardB", "Enemy", Vec3(0, 0, -12))->GetComponent<SphereCollider>();
  auto* hero = s.Walker("Ninja", "Player", Vec3(0, 0, 9))->GetComponent<SphereCollider>();
  auto* civilian = s.Walker("Walker", "Civillion", Vec3(0, 0, 12))->GetComponent<SphereCollider>();
  enum Event { Enter, Stay, Exit };
  struct Step {
    Event event;
    Collider* other;
    Color after;
  };
  const Step steps[] = {
      {Enter, hero, kOwn},  {Stay, civilian, kOwn}, {Enter, guardA, kGreen}, {Enter, guardB, kGreen},
      {Exit, guardA, kRed}, {Exit, hero, kRed},     {Stay, guardB, kGreen},  {Enter, civilian, kGreen},
      {Exit, guardB, kRed}, {Stay, hero, kRed},
  };
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(i++);
    if (step.event == Enter) s.detector->OnTriggerEnter(*step.other);
    if (step.event == Stay) s.detector->OnTriggerStay(*step.other);
    if (step.event == Exit) s.detector->OnTriggerExit(*step.other);
    EXPECT_EQ(s.mesh->color, step.after);
  }
}

}  // namespace
}  // namespace kage
