// The training yard as shipped: what the hero's code and a scripted walk
// through it rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/weapons/straw_target.h"

namespace kage {
namespace {

class TrainingYardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager& sm = world.world().sceneManager();
    sm.RegisterScene("Training", [](const std::string& n, int i, std::string& error) {
      return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/Training.json", n, i, error);
    });
    ASSERT_TRUE(sm.LoadSceneNow("Training"));
    world.Step(2);
  }
  GameObject* At(const std::string& path) {
    GameObject* o = world.scene().FindByPath(path);
    EXPECT_TRUE(o) << path;
    return o;
  }

  test::SessionGuard session;
  test::TestWorld world;
};

TEST_F(TrainingYardTest, EveryStationIsInPlaceAndPlayStartsAtOnce) {
  EXPECT_EQ(GameConstants::currentGameState, GameState::GamePlay);  // no objective, no end
  GameObject* ninja = At("/Ninja");
  ASSERT_TRUE(ninja && ninja->GetComponent<HeroCtrl>());
  EXPECT_EQ(ninja->tag, "Player");
  EXPECT_TRUE(ninja->GetComponent<HeroCtrl>()->Grounded());
  EXPECT_TRUE(At("/HUD"));

  int targets = 0;
  for (Transform* t : At("/TrainingYard/Targets")->transform()->children()) {
    EXPECT_EQ(t->gameObject()->tag, "Enemy");
    targets += t->gameObject()->GetComponent<StrawTarget>() != nullptr;
  }
  EXPECT_EQ(targets, 5);
  int arrows = 0, surrikens = 0;
  for (Transform* t : At("/TrainingYard/Pickups")->transform()->children()) {
    auto* sphere = t->gameObject()->GetComponent<SphereCollider>();
    ASSERT_TRUE(sphere) << t->gameObject()->name;
    EXPECT_TRUE(sphere->isTrigger);
    arrows += t->gameObject()->name.find("Arrows") != std::string::npos;
    surrikens += t->gameObject()->name.find("Surrikens") != std::string::npos;
  }
  EXPECT_EQ(arrows, 2);
  EXPECT_EQ(surrikens, 2);

  // Top heights and lengths the moves are tuned for; the beam is what makes him balance.
  struct Wall {
    const char* path;
    float top, length;
  };
  for (const Wall& w : {Wall{"/TrainingYard/LowWall", 1.2f, 4}, Wall{"/TrainingYard/HighWall", 2.5f, 4},
                        Wall{"/TrainingYard/LongWall", 3, 12}}) {
    SCOPED_TRACE(w.path);
    const Bounds b = At(w.path)->GetComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.max.y, w.top, 0.01f);
    EXPECT_NEAR(std::max(b.size().x, b.size().z), w.length, 0.01f);
  }
  EXPECT_EQ(At("/TrainingYard/BalanceBeam/Beam")->layer, 9);
  for (const LogLine& l : world.TakeLog()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// Shots from the hero's own spawn points clear his body and fell the melee
// dummies ahead of the start: the arrow the left one, a pair of shurikens the right.
TEST_F(TrainingYardTest, ShotsFromTheHerosSpawnPointsFellTheDummiesAhead) {
  HeroCtrl* hero = At("/Ninja")->GetComponent<HeroCtrl>();
  struct Shot {
    const char* target;
    GameObject* prototype;
    GameObject* spawn;
    int count;
  };
  for (const Shot& s : {Shot{"MeleeLeft", hero->Arrow.Get(), hero->ArrowPosition.Get(), 1},
                        Shot{"MeleeRight", hero->weapons.surrikens.Get(), hero->surrikenHandPosition.Get(), 2}}) {
    SCOPED_TRACE(s.target);
    auto* target = At(std::string("/TrainingYard/Targets/StrawTarget_") + s.target)->GetComponent<StrawTarget>();
    for (int i = 0; i < s.count; ++i) {
      // Turn the hero until the spawn point's line of flight passes through the
      // dummy (the spawn point turns with him).
      for (int k = 0; k < 3; ++k) {
        const Vec3 from = s.spawn->transform()->position();
        const Vec3 to = target->transform()->position();
        hero->transform()->SetRotation(math::Euler(0.0f, glm::degrees(std::atan2(to.x - from.x, to.z - from.z)), 0.0f));
      }
      world.Step();
      const Vec3 spawnPoint = s.spawn->transform()->position();
      Ref<GameObject> shot(Instantiate(*s.prototype, spawnPoint, s.spawn->transform()->rotation()));
      for (int f = 0; f < 90 && shot; ++f) world.Step();
      EXPECT_FALSE(shot) << "shot " << i << " never struck";
    }
    EXPECT_TRUE(target->isDown());
  }
}

}  // namespace
}  // namespace kage
