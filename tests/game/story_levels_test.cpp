// The shipped story levels as built: each loads cleanly, its guards stand on
// the navigation mesh and can walk their routes, the ring can be walked to
// from the start (in a chain, the first ring, and each next one from the one
// before, hidden until then), no guard sees the hero where he starts, each
// level holds the guards its objective asks for, captains posted on towers
// stay there, and guards on roofs keep to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/core/scene.h"
#include "engine/input/input_event.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/npc/civillion_ai.h"
#include "game/npc/enemy_ai.h"
#include "game/npc/enemy_wave_controller.h"
#include "game/session/door.h"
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
  // Its raised guards are reached by climbing, so a hero at the foot of their
  // wall may be seen; the lock goes when he walks off and the guard gives up.
  bool raisedSeeBelow = false;
};

constexpr LevelRule kLevels[] = {
    {0, 2, 0, false},                 // the gate keepers
    {1, 2, 2, true},                  // two captains by the bow, who must not see the hero
    {2, 4, 4, false},                 // four more captains
    {3, 6, 0, false},                 // six guards on the way to the documents
    {4, 8, 1, false, false, 3},       // the Royal's guards; three rings from the key to the postern
    {5, 9, 4, false},                 // nine guards wanted, four of them captains, on the way to the spell book
    {6, 5, 5, false, true, 1, true},  // five captains on the towers, ten shuriken hits
    {7, 4, 0, false},                 // the King's four guards on the hall's roof, for the bow
    {8, 6, 1, false, false, 4},       // four rings across the moat to the treasure chest, guards on the way
};

std::vector<EnemyAI*> Guards() {
  std::vector<EnemyAI*> guards;
  for (GameObject* o : GameObject::FindGameObjectsWithTag("Enemy"))
    if (auto* ai = o->GetComponent<EnemyAI>()) guards.push_back(ai);
  return guards;
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool LoadLevel(test::TestWorld& world, int level, int challenge = -1) {
  GameConstants::currentLevel = level;
  GameConstants::isDungeonModeActivated = challenge >= 0;
  if (challenge >= 0) GameConstants::currentDungeonLevel = challenge;
  world.world().sceneManager().RegisterScene("GamePlay", [](const std::string& n, int i, std::string& error) {
    return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/GamePlay.json", n, i, error);
  });
  world.TakeLog();
  if (!world.world().sceneManager().LoadSceneNow("GamePlay")) return false;
  world.Step();
  return true;
}

TEST(StoryLevelsTest, EachLevelIsBuiltForItsObjective) {
  for (const LevelRule& rule : kLevels) {
    SCOPED_TRACE("level " + std::to_string(rule.level));
    test::SessionGuard session;
    test::TestWorld world;
    ASSERT_TRUE(LoadLevel(world, rule.level));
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

// The prisoners of level 4 wait behind the cell's gate, which opens, and can
// run from their cell to the exit once it does; the hero hears them call.
TEST(StoryLevelsTest, ThePrisonersCanRunFromTheirCellToTheExit) {
  test::SessionGuard session;
  test::TestWorld world;
  ASSERT_TRUE(LoadLevel(world, 4));
  const NavMesh* mesh = NavigationSystem::Current()->navMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(world.scene().FindByPath("/Level4/Cell/HelpUs"), nullptr);
  int prisoners = 0;
  for (GameObject* o : GameObject::FindGameObjectsWithTag("Civillion")) {
    auto* c = o->GetComponent<CivillionAI>();
    if (!c || !c->isPrisoner) continue;
    SCOPED_TRACE(o->name);
    ++prisoners;
    ASSERT_NE(c->mDoor.Get(), nullptr);
    EXPECT_EQ(c->mDoor->gameObject()->name, "LockupGate");
    EXPECT_TRUE(c->mDoor->isKeyExist);
    ASSERT_NE(c->mExitPoint.Get(), nullptr);
    NavMeshPath out;
    ASSERT_TRUE(mesh->CalculatePath(o->transform()->position(), c->mExitPoint->transform()->position(), out));
    EXPECT_EQ(out.status, NavMeshPath::Status::Complete);
  }
  EXPECT_GE(prisoners, 2);
}

// The final level and the challenges: each arena loads cleanly, has no ring,
// lists every guard of it in its wave, and each guard can come out of his pen
// to where the hero starts, but sees no farther than his pen until sent.
TEST(StoryLevelsTest, EachWaveArenaSendsEveryGuardItHolds) {
  struct Arena {
    int level, challenge, guards;
    bool crowd;
  };
  for (const Arena a : {Arena{9, -1, 7, true}, Arena{0, 0, 4, false}, Arena{0, 1, 5, true}, Arena{0, 2, 5, false}}) {
    SCOPED_TRACE("level " + std::to_string(a.level) + ", challenge " + std::to_string(a.challenge));
    test::SessionGuard session;
    test::TestWorld world;
    ASSERT_TRUE(LoadLevel(world, a.level, a.challenge));
    for (const LogLine& line : world.TakeLog()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    const std::string root = a.challenge >= 0 ? "/Challenge" + std::to_string(a.challenge) : "/Level9";
    GameObject* level = world.scene().FindByPath(root);
    ASSERT_NE(level, nullptr);
    auto* wave = level->GetComponent<EnemyWaveController>();
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(world.scene().FindByPath(root + "/StoryCamera"), nullptr) << "nothing would start the wave";
    const std::vector<EnemyAI*> guards = Guards();
    EXPECT_EQ(static_cast<int>(guards.size()), a.guards);
    EXPECT_EQ(wave->enemies.size(), guards.size());
    for (const Ref<EnemyAI>& e : wave->enemies) EXPECT_NE(std::find(guards.begin(), guards.end(), e.Get()), guards.end());
    bool ring = false;
    world.scene().ForEach([&](GameObject& o) {
      ring = ring || o.GetComponent<Ring>() != nullptr;
      return true;
    });
    EXPECT_FALSE(ring);
    const NavMesh* mesh = NavigationSystem::Current()->navMesh();
    const Vec3 start = world.scene().FindByPath("/Ninja")->transform()->position();
    for (EnemyAI* g : guards) {
      SCOPED_TRACE(g->gameObject()->name);
      NavMeshPath toHero;
      ASSERT_TRUE(mesh->CalculatePath(g->transform()->position(), start, toHero));
      EXPECT_EQ(toHero.status, NavMeshPath::Status::Complete);
      EXPECT_GT(Flat(g->transform()->position(), start), g->rangeDistance + 1.0f);
    }
    EXPECT_EQ(world.scene().FindByPath(root + "/Spectators") != nullptr, a.crowd);
  }
}

// A guard on a roof keeps the ground round his building out of his sight:
// one who spotted the hero below would turn him to a foe he can never reach.
// Given the sight to see him there all the same, the guard comes to the edge
// of his roof and stays up there (his agent walks the roof's own patch of the
// navigation mesh), both stand upright, and once the hero is gone the guard
// walks back to his post.
TEST(StoryLevelsTest, RaisedGuardsKeepToTheirRoof) {
  constexpr float kRaised = 1.0f;       // feet this far above the start: on a roof, not a terrace step
  constexpr float kHeroCloser = 0.3f;   // the hero stands nearer the walls than the mesh's edge
  constexpr float kJumpAtAWall = 3.0f;  // his feet at the top of a jump and a wall run up a wall
  int tried = 0;
  for (const LevelRule& rule : kLevels) {
    std::vector<std::string> raised;
    {
      test::SessionGuard session;
      test::TestWorld world;
      ASSERT_TRUE(LoadLevel(world, rule.level));
      const float ground = world.scene().FindByPath("/Ninja")->transform()->position().y;
      for (EnemyAI* g : Guards())
        if (g->transform()->position().y > ground + kRaised) raised.push_back(g->gameObject()->name);
    }
    for (const std::string& name : raised) {
      SCOPED_TRACE("level " + std::to_string(rule.level) + ", " + name);
      test::SessionGuard session;
      test::TestWorld world;
      ASSERT_TRUE(LoadLevel(world, rule.level));
      for (int f = 0; f < 600 && GameConstants::currentGameState != GameState::LevelObjective; ++f) world.Step();
      GameConstants::currentGameState = GameState::GamePlay;
      EnemyAI* guard = nullptr;
      for (EnemyAI* g : Guards()) {
        if (g->gameObject()->name == name)
          guard = g;
        else
          g->gameObject()->SetActive(false);  // this one alone: nobody else fights the hero
      }
      ASSERT_TRUE(guard);
      const NavMesh* mesh = NavigationSystem::Current()->navMesh();
      Rigidbody* hero = world.scene().FindByPath("/Ninja")->GetComponent<Rigidbody>();
      const Vec3 start = hero->transform()->position();
      const Vec3 post = guard->transform()->position();

      // The ground nearest below him.
      uint32_t poly;
      Vec3 below;
      ASSERT_TRUE(mesh->FindNearest(Vec3(post.x, start.y, post.z), Vec3(8.0f, 0.5f, 8.0f), poly, below));
      for (const float up : {0.0f, kJumpAtAWall}) {
        if (rule.raisedSeeBelow) break;
        EXPECT_GT(glm::distance(below + Vec3(0.0f, up, 0.0f), post), guard->rangeDistance + kHeroCloser)
            << "sees the hero " << up << " m over the ground at (" << below.x << ", " << below.z << ")";
      }
      ++tried;
      guard->rangeDistance = glm::distance(below, post) + 1.0f;
      hero->SetPosition(below);
      // The faintest push of the stick: the chase view, which turns him to the guard who spotted him.
      world.input().Queue({InputEvent::Kind::Stick, "", 0.0f, 0.05f, kSourceAutomation});
      float lowest = post.y, heroHighest = below.y;
      for (int f = 0; f < 300; ++f) {
        world.Step();
        lowest = std::min(lowest, guard->transform()->position().y);
        heroHighest = std::max(heroHighest, hero->transform()->position().y);
      }
      // Both stay upright: neither leans to the other's height, nor is the hero lifted off his feet.
      EXPECT_LT(heroHighest - below.y, 0.1f) << "the hero rose off the ground";
      EXPECT_NEAR(guard->transform()->up().y, 1.0f, 1e-3f) << "leans toward the hero below";
      EXPECT_NEAR(hero->transform()->up().y, 1.0f, 1e-3f) << "the hero leans toward the guard above";
      EXPECT_TRUE(guard->isStartTracking);
      EXPECT_TRUE(guard->isReached) << "still running after the hero below";
      EXPECT_NEAR(lowest, post.y, 0.2f) << "came down off his roof";
      NavMeshHit hit;
      const Vec3 at = guard->transform()->position();
      EXPECT_TRUE(mesh->SamplePosition(at, 0.6f, hit) && Flat(hit.position, at) < 0.3f)
          << "stands off the mesh at (" << at.x << ", " << at.y << ", " << at.z << ")";

      world.input().Queue({InputEvent::Kind::Stick, "", 0.0f, 0.0f, kSourceAutomation});
      hero->SetPosition(start);
      for (int f = 0; f < 1200; ++f) {
        world.Step();
        lowest = std::min(lowest, guard->transform()->position().y);
      }
      EXPECT_FALSE(guard->isStartTracking);
      EXPECT_NEAR(lowest, post.y, 0.2f);
      EXPECT_LT(glm::distance(guard->transform()->position(), post), 0.5f) << "never went back to his post";
    }
  }
  EXPECT_GT(tried, 0) << "no level has a guard on a roof who can see the ground";
}

}  // namespace
}  // namespace kage
