#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/box_collider.h"
#include "fixtures/test_world.h"
#include "game/frontend/level_loader.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

constexpr int kLevels = 3;
// Children under the loader: a challenge test adds the arenas after the story levels.
int gLevelCount = kLevels;

Vec3 StartPosition(int k) { return {10.0f * static_cast<float>(k) + 1.0f, 0.5f, 2.0f * static_cast<float>(k)}; }
Quat StartRotation(int k) { return math::Euler({0.0f, 30.0f * static_cast<float>(k) + 15.0f, 0.0f}); }

// What a behaviour of the scene saw when it woke.
struct Wake {
  std::string object;
  Vec3 heroPosition;
  bool loaderGone = false;
};
std::vector<Wake> gWakes;

class WakeProbe : public Behaviour {
 public:
  WakeProbe() { SetHooks(kHookNone); }
  void Awake() override {
    GameObject* hero = GameObject::Find("Ninja");
    gWakes.push_back({gameObject()->name, hero ? hero->transform()->position() : Vec3(-1.0f),
                      GameObject::Find("Levels") == nullptr});
  }
};

// A level scene: hero, camera rig, start placements, and three levels under
// the loader (offset, so a lost world placement shows), each with a guard probe.
std::unique_ptr<Scene> BuildLevelScene(const std::string& name, int index, bool levelsActive) {
  auto s = std::make_unique<Scene>(name, index);
  // Made first, so only the execution order puts the loader ahead of it.
  s->CreateObject("HUD")->AddComponent<WakeProbe>();
  GameObject* hero = s->CreateObject("Ninja");
  GameObject* rig = s->CreateObject("CameraRig");
  GameObject* starts = s->CreateObject("Starts");
  for (int k = 0; k < gLevelCount; ++k) {
    Transform* st = s->CreateObject("Start" + std::to_string(k), starts->transform())->transform();
    st->SetLocalPosition(StartPosition(k));
    st->SetLocalRotation(StartRotation(k));
  }
  GameObject* world = s->CreateObject("World");
  GameObject* levels = s->CreateObject("Levels", world->transform());
  levels->transform()->SetLocalPosition({5.0f, 0.0f, 0.0f});
  for (int k = 0; k < gLevelCount; ++k) {
    GameObject* level = s->CreateObject("Level" + std::to_string(k), levels->transform());
    level->transform()->SetLocalPosition({0.0f, 0.0f, static_cast<float>(k)});
    level->SetActive(levelsActive);
    s->CreateObject("Guard" + std::to_string(k), level->transform())->AddComponent<WakeProbe>();
    // Level k: a floor 20 m square and a wall across it, open at one end only when k is 1.
    GameObject* floor = s->CreateObject("Floor", level->transform());
    floor->transform()->SetLocalPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<BoxCollider>()->size = Vec3(20.0f, 1.0f, 20.0f);
    GameObject* wall = s->CreateObject("Wall", level->transform());
    wall->transform()->SetLocalPosition({k == 1 ? 2.0f : 0.0f, 1.5f, 0.0f});
    wall->AddComponent<BoxCollider>()->size = Vec3(16.0f, 3.0f, 0.5f);
  }
  auto* loader = levels->AddComponent<LevelLoader>();
  loader->currentPlayer = hero->transform();
  loader->currentPlayerCam = rig->transform();
  loader->playerPositionForEachLevel = starts->transform();
  return s;
}

struct LevelScene {
  test::TestWorld world;
  explicit LevelScene(int level, bool levelsActive, int challenge = -1) {
    GameConstants::ResetForTests();
    GameConstants::currentLevel = level;
    GameConstants::isDungeonModeActivated = challenge >= 0;
    if (challenge >= 0) GameConstants::currentDungeonLevel = challenge;
    gWakes.clear();
    world.world().sceneManager().RegisterScene("Level", [levelsActive](const std::string& n, int i, std::string&) {
      return BuildLevelScene(n, i, levelsActive);
    });
    world.TakeLog();
    EXPECT_TRUE(world.world().sceneManager().LoadSceneNow("Level"));
    world.Step();
  }
  ~LevelScene() {
    GameConstants::ResetForTests();
    gLevelCount = kLevels;
  }
  GameObject* Path(const std::string& p) { return world.scene().FindByPath(p); }
};

bool Near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }

TEST(LevelLoaderTest, KeepsOnlyTheCurrentLevelAndPlacesTheHeroFirst) {
  for (bool levelsActive : {true, false}) {
    for (int i = 0; i < kLevels; ++i) {
      SCOPED_TRACE("level " + std::to_string(i) + (levelsActive ? ", levels active" : ", levels inactive"));
      LevelScene t(i, levelsActive);
      const std::string kept = "Level" + std::to_string(i);

      // The kept level sits beside the loader's old place, where it was in the world.
      GameObject* level = t.Path("/World/" + kept);
      ASSERT_NE(level, nullptr);
      EXPECT_TRUE(level->activeInHierarchy());
      EXPECT_TRUE(Near(level->transform()->position(), {5.0f, 0.0f, static_cast<float>(i)}));
      // The loader went with the other levels.
      EXPECT_EQ(t.Path("/World/Levels"), nullptr);
      EXPECT_EQ(t.world.world().sceneManager().activeScene()->RootTransforms().size(), 5u);
      for (int k = 0; k < kLevels; ++k) {
        if (k != i) {
          EXPECT_EQ(GameObject::Find("Level" + std::to_string(k)), nullptr);
        }
      }

      EXPECT_TRUE(Near(t.Path("/Ninja")->transform()->localPosition(), StartPosition(i)));
      Quat rig = t.Path("/CameraRig")->transform()->localRotation();
      EXPECT_NEAR(std::abs(glm::dot(rig, StartRotation(i))), 1.0f, 1e-4f);

      // Only the HUD and this level's guard woke, both after the set-up was done.
      ASSERT_EQ(gWakes.size(), 2u);
      std::vector<std::string> woke;
      for (const Wake& w : gWakes) {
        woke.push_back(w.object);
        EXPECT_TRUE(Near(w.heroPosition, StartPosition(i))) << w.object;
        EXPECT_TRUE(w.loaderGone) << w.object;
      }
      EXPECT_NE(std::find(woke.begin(), woke.end(), "Guard" + std::to_string(i)), woke.end());
      EXPECT_NE(std::find(woke.begin(), woke.end(), "HUD"), woke.end());
    }
  }
}

// A challenge plays with currentLevel 0 but on its own arena, after the ten story levels.
TEST(LevelLoaderTest, AChallengeKeepsItsArenaAndStart) {
  for (int d = 0; d < 3; ++d) {
    SCOPED_TRACE("challenge " + std::to_string(d));
    gLevelCount = LevelLoader::kChallengeChildren + 3;
    LevelScene t(0, false, d);
    const int child = LevelLoader::kChallengeChildren + d;
    ASSERT_NE(t.Path("/World/Level" + std::to_string(child)), nullptr);
    EXPECT_EQ(GameObject::Find("Level0"), nullptr);
    EXPECT_TRUE(Near(t.Path("/Ninja")->transform()->localPosition(), StartPosition(child)));
    EXPECT_EQ(GameConstants::currentLevel, 0);
  }
}

TEST(LevelLoaderTest, NavigationMeshIsBuiltFromTheKeptLevelOnly) {
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    LevelScene t(i, false);
    NavigationSystem* nav = NavigationSystem::Current();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->navMesh(), nullptr);
    const Vec3 origin = t.Path("/World/Level" + std::to_string(i))->transform()->position();
    NavMeshPath path;
    ASSERT_TRUE(nav->navMesh()->CalculatePath(origin + Vec3(0, 0, -3), origin + Vec3(0, 0, 3), path));
    // Around the wall's open end, never through it; level 1's wall is open at -x only.
    EXPECT_EQ(path.status, NavMeshPath::Status::Complete);
    EXPECT_GT(path.Length(), 14.0f);
    float minX = 1e9f;
    for (const Vec3& c : path.corners) minX = std::min(minX, c.x - origin.x);
    if (i == 1) {
      EXPECT_LT(minX, -5.5f);
    }
  }
}

TEST(LevelLoaderTest, LevelWithNoObjectsKeepsNoneAndSaysSo) {
  for (int i : {kLevels, -1}) {
    SCOPED_TRACE("level " + std::to_string(i));
    LevelScene t(i, true);
    EXPECT_TRUE(t.world.LogContains("LevelLoader: no level " + std::to_string(i)));
    EXPECT_EQ(t.Path("/World/Levels"), nullptr);
    for (int k = 0; k < kLevels; ++k) EXPECT_EQ(GameObject::Find("Level" + std::to_string(k)), nullptr);
    // No start placement either: the hero stays put, and the rest of the scene still runs.
    EXPECT_TRUE(Near(t.Path("/Ninja")->transform()->localPosition(), Vec3(0.0f)));
    ASSERT_EQ(gWakes.size(), 1u);
    EXPECT_EQ(gWakes[0].object, "HUD");
  }
}

}  // namespace
}  // namespace kage
