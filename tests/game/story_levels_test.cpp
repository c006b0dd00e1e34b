// The shipped story levels as built: each loads cleanly, its guards stand on
// the navigation mesh and can walk their routes, the ring can be walked to
// from the start (in a chain, the first ring, and each next one from the one
// before, hidden until then), no guard sees the hero where he starts, each
// level holds the guards its objective asks for, and captains posted on
// towers stay there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/core/scene.h"
#include "engine/nav/navigation_system.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/npc/enemy_ai.h"
#include "game/session/game_constants.h"
#include "game/session/ring.h"

namespace kage {
namespace {

struct LevelRule {
  int level;
  int guards;    // at least
  int captains;  // at least: guards whose name starts with "Captain"
  bool captainsFailWhenCaught;
  bool captainsWalledIn = false;  // each on a post of his own (a tower top): no path to any other guard
  int rings = 1;                  // the rings of its chain, the first shown at the start
};

constexpr LevelRule kLevels[] = {
    {0, 2, 0, false},            // the gate keepers
    {1, 2, 2, true},             // two captains by the bow, who must not see the hero
    {2, 4, 4, false},            // four more captains
    {3, 6, 0, false},            // six guards on the way to the documents
    {5, 9, 4, false},            // nine guards wanted, four of them captains, on the way to the spell book
    {6, 5, 5, false, true},      // five captains on the towers, ten shuriken hits
    {8, 6, 1, false, false, 4},  // four rings across the moat to the treasure chest, guards on the way
};

std::vector<EnemyAI*> Guards() {
  std::vector<EnemyAI*> guards;
  for (GameObject* o : GameObject::FindGameObjectsWithTag("Enemy"))
    if (auto* ai = o->GetComponent<EnemyAI>()) guards.push_back(ai);
  return guards;
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(StoryLevelsTest, EachLevelIsBuiltForItsObjective) {
  for (const LevelRule& rule : kLevels) {
    SCOPED_TRACE("level " + std::to_string(rule.level));
    test::SessionGuard session;
    test::TestWorld world;
    GameConstants::currentLevel = rule.level;
    world.world().sceneManager().RegisterScene("GamePlay", [](const std::string& n, int i, std::string& error) {
      return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/GamePlay.json", n, i, error);
    });
    world.TakeLog();
    ASSERT_TRUE(world.world().sceneManager().LoadSceneNow("GamePlay"));
    world.Step();
    for (const LogLine& line : world.TakeLog()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    const NavMesh* mesh = NavigationSystem::Current() ? NavigationSystem::Current()->navMesh() : nullptr;
    ASSERT_NE(mesh, nullptr);
    const Vec3 start = world.scene().FindByPath("/Ninja")->transform()->position();

    std::vector<Ring*> rings;
    world.scene().ForEach([&](GameObject& o) {
      if (Ring* r = o.GetComponent<Ring>(); r && o.activeInHierarchy()) rings.push_back(r);
      return true;
    });
    ASSERT_EQ(rings.size(), 1u);
    // Follow the chain; over water the mesh runs on the bottom, which the hero swims above.
    Vec3 from = start;
    std::vector<const GameObject*> chain;
    for (GameObject* ring = rings[0]->gameObject(); ring; ring = ring->GetComponent<Ring>()->nextRing.Get()) {
      SCOPED_TRACE(ring->name);
      ASSERT_EQ(std::find(chain.begin(), chain.end(), ring), chain.end()) << "the chain runs in a circle";
      ASSERT_NE(ring->GetComponent<Ring>(), nullptr);
      EXPECT_NE(ring->name.find("Ring"), std::string::npos) << "the hero only enters triggers named for a ring";
      EXPECT_EQ(ring->activeSelf(), chain.empty()) << "only the first ring of a chain shows at the start";
      const Vec3 at = ring->transform()->position();
      NavMeshPath toRing;
      ASSERT_TRUE(mesh->CalculatePath(from, at, toRing));
      EXPECT_EQ(toRing.status, NavMeshPath::Status::Complete)
          << (chain.empty() ? "the ring cannot be walked to from the start" : "cannot be reached from the ring before");
      chain.push_back(ring);
      from = at;
    }
    EXPECT_EQ(static_cast<int>(chain.size()), rule.rings);

    const std::vector<EnemyAI*> guards = Guards();
    EXPECT_GE(static_cast<int>(guards.size()), rule.guards);
    int captains = 0;
    for (EnemyAI* g : guards) {
      const std::string& name = g->gameObject()->name;
      SCOPED_TRACE(name);
      const Vec3 at = g->transform()->position();
      NavMeshHit hit;
      EXPECT_TRUE(mesh->SamplePosition(at, 0.6f, hit) && Flat(hit.position, at) < 0.3f)
          << "stands off the navigation mesh at (" << at.x << ", " << at.y << ", " << at.z << ")";
      EXPECT_GT(Flat(at, start), g->rangeDistance + 1.0f) << "sees the hero where he starts";
      for (const Ref<GameObject>& w : g->patrolWayPoints) {
        ASSERT_TRUE(w.Get());
        NavMeshPath route;
        EXPECT_TRUE(mesh->CalculatePath(at, w->transform()->position(), route) &&
                    route.status == NavMeshPath::Status::Complete)
            << "cannot walk to waypoint " << w->name;
      }
      if (name.rfind("Captain", 0) == 0) {
        ++captains;
        EXPECT_TRUE(g->hasWeapon);
        EXPECT_EQ(g->isLevelFailWhenCaught, rule.captainsFailWhenCaught);
        for (EnemyAI* other : guards) {
          if (!rule.captainsWalledIn || other == g) continue;
          NavMeshPath off;
          EXPECT_FALSE(mesh->CalculatePath(at, other->transform()->position(), off) &&
                       off.status == NavMeshPath::Status::Complete)
              << "can walk off his post to " << other->gameObject()->name;
        }
      }
    }
    EXPECT_GE(captains, rule.captains);
  }
}

}  // namespace
}  // namespace kage
