/*
 * Checks when an EnemyWaveController sends each guard after the hero and when it completes the
 * level. Wave builds a world with disabled guards and one controller, and RunWave plays a table
 * row through it frame by frame, applying the deaths and noting the times. StartEnemiesTracking
 * makes the first tick within the call, and later ticks come only from stepping the world. The
 * game state in GameConstants is shared: the controller writes it on completion, and its clock
 * runs only while that state is play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/npc/enemy_ai.h"
#include "game/npc/enemy_wave_controller.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

using G = GameConstants;

// Guards whose behaviour is off: the wave only reads and writes their flags.
struct Wave {
  // Declared ahead of the world, so it is constructed first and destroyed last, and outlives the
  // world and the controller in it.
  test::SessionGuard session;
  test::TestWorld world;
  std::vector<EnemyAI*> guards;
  EnemyWaveController* wave = nullptr;

  explicit Wave(int count) {
    for (int i = 0; i < count; ++i) {
      auto* g = world.Create("Guard" + std::to_string(i))->AddComponent<EnemyAI>();
      g->SetEnabled(false);
      // RunWave expects kHuntRange in place of this range once the guard has been sent.
      g->rangeDistance = 8.0f;
      guards.push_back(g);
    }
    wave = world.Create("Wave")->AddComponent<EnemyWaveController>();
    for (EnemyAI* g : guards) wave->enemies.push_back(g);
    world.Step();
  }
};

struct Death {
  int guard;
  double at;  // seconds after the first tick
};

// One row of the timing table. Times count from the StartEnemiesTracking call, so activatedAt {0,
// 9, 17} means guard 0 goes within the call, guard 1 nine seconds later and guard 2 eight seconds
// after that. activatedAt needs an entry for each guard, since RunWave indexes it by guard number.
struct Case {
  const char* what;
  int guards;
  std::vector<int> trackingFromTheScene;
  std::vector<Death> deaths;
  std::vector<double> activatedAt;  // per guard; < 0: never
  double completedAt;               // < 0: not within the run
};

// Runs the wave for `seconds` from its first tick, noting when each guard is
// sent and when the level completes.
void RunWave(const Case& c, double seconds) {
  Wave w(c.guards);
  for (int g : c.trackingFromTheScene) w.guards[g]->isAlwaysTracking = true;
  std::vector<double> activated(c.guards, -1.0);
  double completed = -1.0;
  // Keeps the first time a guard is seen tracking, so the two checks inside run once per guard, at
  // the moment he is sent. Guards flagged from the scene stay at -1, because their flag says
  // nothing about the wave.
  auto note = [&](double t) {
    for (int g = 0; g < c.guards; ++g) {
      EnemyAI* e = w.guards[g];
      const bool fromScene = std::find(c.trackingFromTheScene.begin(), c.trackingFromTheScene.end(), g) !=
                             c.trackingFromTheScene.end();
      if (activated[g] < 0.0 && !fromScene && e->isAlwaysTracking) {
        activated[g] = t;
        EXPECT_TRUE(e->isAlwaysFollowAfterTracking) << g;
        EXPECT_FLOAT_EQ(e->rangeDistance, EnemyWaveController::kHuntRange) << g;
      }
    }
    if (completed < 0.0 && G::currentGameState == GameState::LevelCompleted) completed = t;
  };
  w.wave->StartEnemiesTracking();
  note(0.0);
  const double dt = test::TestWorld::kFrame;
  for (double t = dt; t <= seconds; t += dt) {
    // t is a sum of frame lengths and may miss a round time such as 5.0, so a death falls on the
    // frame less than half a frame away. The flag is set before the step, so a tick in that step
    // already sees it.
    for (const Death& d : c.deaths)
      if (std::fabs(d.at - t) < dt / 2) w.guards[d.guard]->isDied = true;
    w.world.Step();
    note(t);
  }
  for (int g = 0; g < c.guards; ++g) {
    if (c.activatedAt[g] < 0.0)
      EXPECT_LT(activated[g], 0.0) << "guard " << g << " was sent at " << activated[g];
    else
      EXPECT_NEAR(activated[g], c.activatedAt[g], 0.05) << "guard " << g;
  }
  if (c.completedAt < 0.0)
    EXPECT_LT(completed, 0.0) << "completed at " << completed;
  else
    EXPECT_NEAR(completed, c.completedAt, 0.05);
}

TEST(EnemyWaveControllerTest, TicksSendOneGuardEachAndCompleteOnceAllAreDead) {
  // The waits of 9, 8, 7, 6, 5, 4, 3, 3 seconds put the ticks at 0, 9, 17, 24, 30, 35, 39, 42 and
  // 45. Deaths are noticed only at a tick: with the last kill at 11 the level completes at 17, and
  // with the last at 40 it completes at 42.
  const Case cases[] = {
      {"ticks at 0, 9, 17, 24, 30, 35, 39 s, one guard each", 7, {}, {}, {0, 9, 17, 24, 30, 35, 39}, -1},
      {"a guard tracking from the scene is passed over at the same tick", 3, {0}, {}, {-1, 0, 9}, -1},
      {"a guard dead before his turn is counted and never sent", 3, {}, {{1, 5.0}}, {0, -1, 9}, -1},
      {"all dead: completed at the next tick, not at the kill", 2, {}, {{0, 10.0}, {1, 11.0}}, {0, 9}, 17},
      {"the last kill after the waits reach 3 s", 3, {}, {{0, 20.0}, {1, 20.0}, {2, 40.0}}, {0, 9, 17}, 42},
      {"guards killed at once complete at the first tick after", 3, {}, {{0, 0.5}, {1, 0.5}, {2, 0.5}}, {0, -1, -1}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWave(c, 46.0);
  }
}

TEST(EnemyWaveControllerTest, AnEmptyListCompletesAtTheFirstTick) {
  Wave w(0);
  w.wave->StartEnemiesTracking();
  EXPECT_EQ(G::currentGameState, GameState::LevelCompleted);
  EXPECT_EQ(w.wave->enemyDiedCounter, 0);
}

// The wait starts at 10 and the tick itself lowers it, so the first reading is already 9. The
// extra 0.01 s carries the clock past each wait, so that the next tick has happened before the
// next reading.
TEST(EnemyWaveControllerTest, TheWaitShrinksByOneEachTickDownToThree) {
  Wave w(12);
  std::vector<int> waits;
  w.wave->StartEnemiesTracking();
  for (int tick = 0; tick < 9; ++tick) {
    waits.push_back(w.wave->enemyActivationTime);
    w.world.StepSeconds(w.wave->enemyActivationTime + 0.01);
  }
  EXPECT_EQ(waits, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 3, 3}));
}

// A wave that empties after the hero has died must not turn his failure into
// a success: out of play its clock stands, so it never ticks again.
TEST(EnemyWaveControllerTest, AFailedLevelStaysFailed) {
  Wave w(1);
  w.wave->StartEnemiesTracking();
  G::currentGameState = GameState::LevelFailed;
  w.guards[0]->isDied = true;
  // Thirty seconds is far beyond the first wait of 9, so a running clock would have ticked, found
  // the only guard dead and completed the level.
  w.world.StepSeconds(30.0);
  EXPECT_EQ(G::currentGameState, GameState::LevelFailed);
}

// Only play counts toward the next tick: a pause, or the objective shown again
// by a ring, holds the wave, which goes on from where it stood.
TEST(EnemyWaveControllerTest, APauseHoldsTheWave) {
  for (GameState held : {GameState::LevelPaused, GameState::LevelObjective}) {
    SCOPED_TRACE(static_cast<int>(held));
    Wave w(2);
    G::currentGameState = GameState::GamePlay;
    w.wave->StartEnemiesTracking();
    w.world.StepSeconds(5.0);
    G::currentGameState = held;
    w.world.StepSeconds(30.0);
    EXPECT_FALSE(w.guards[1]->isAlwaysTracking);
    G::currentGameState = GameState::GamePlay;
    // 5.0 and 3.9 seconds of play make 8.9, just short of the 9 second wait; the next 0.2 makes
    // 9.1 and sends the guard. The 30 held seconds must add nothing.
    w.world.StepSeconds(3.9);
    EXPECT_FALSE(w.guards[1]->isAlwaysTracking);
    w.world.StepSeconds(0.2);
    EXPECT_TRUE(w.guards[1]->isAlwaysTracking);
  }
}

TEST(EnemyWaveControllerTest, StartUpRemovesTheCiviliansAndFieldsAreRegistered) {
  test::SessionGuard session;
  test::TestWorld world;
  GameObject* civilians = world.Create("Civillions");
  // A child of the civilians' root, to show that the whole subtree goes and not just the named
  // object.
  world.Create("Walker", civilians->transform());
  world.Create("Wave")->AddComponent<EnemyWaveController>();
  world.Step(2);
  EXPECT_EQ(GameObject::Find("Civillions"), nullptr);
  EXPECT_EQ(GameObject::Find("Walker"), nullptr);

  const TypeInfo* info = TypeRegistry::Find("EnemyWaveController");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"enemies", "enemyDiedCounter", "enemyActivationTime"})
    EXPECT_NE(info->FindField(f), nullptr) << f;
  EXPECT_NE(info->FindMethod("StartEnemiesTracking"), nullptr);
  EXPECT_EQ(EnemyWaveController().enemyActivationTime, 10);
}

}  // namespace
}  // namespace kage
