/*
 * Checks how a visit to a Ring decides a level, by setting the static counters in GameConstants
 * and calling checkNextState directly. Depending on the level index and the kills so far, a visit
 * completes the level, sends the player back to the objective, fails the level when too few guards
 * remain, or passes on to the next ring. The game state must be GamePlay for a visit to count, so
 * tests that visit again set it back by hand. The last tests cover the registered names and the
 * timed finale.
 */
#include "game/session/ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

// The counters and the game state are static and outlive a world, so they are reset both before
// and after each test.
class RingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConstants::ResetForTests();
    sm = test::MakeSoundManager(world);
    // Gives the sound manager a frame to start before a ring asks it for an effect.
    world.Step();
  }
  void TearDown() override { GameConstants::ResetForTests(); }

  void AddEnemies(int n) {
    // Numbering restarts at 0 on each call, so two calls give repeated names. That does no harm,
    // because guards are counted by tag.
    for (int i = 0; i < n; ++i) world.Create("Guard" + std::to_string(i))->tag = "Enemy";
  }
  Ring* MakeRing(const std::string& name = "Ring") { return world.Create(name)->AddComponent<Ring>(); }
  // Gives 0 when no effect was asked for; 15 is the one a reached goal asks for.
  int TakeRequestedEffect() { return test::TakeRequestedEffect(*sm); }

  test::TestWorld world;
  SoundManager* sm = nullptr;
};

// A plain TEST, since each row builds and resets a world of its own.
TEST(RingRules, EveryLevelIndex) {
  using GS = GameState;
  struct Case {
    int level, enemies, kills, arrows, shurikens;
    bool withNext;
    GS after;
    bool removed;
    int totalEnemies;  // after the visit; -1 when no rule needed the count
  };
  // R is the guards still alive, enemies minus kills. Levels 1, 2 and 7 need 2, 4 and 4 arrow
  // kills, level 6 needs 10 shuriken kills, and levels 3 and 5 need 6 and 9 kills of any sort. If
  // R is below the number still missing the level is lost: level 6 with 10 guards, 10 kills and 9
  // shurikens has R 0 and 1 missing. Levels 0, 4 and 8 need no kills, and an index without a rule
  // leaves both state and ring alone.
  const Case cases[] = {
      {0, 0, 0, 0, 0, false, GS::LevelCompleted, true, -1},
      {1, 5, 3, 1, 0, false, GS::LevelObjective, false, 5},  // R 2 >= 1 missing
      {1, 5, 4, 1, 0, false, GS::LevelObjective, false, 5},  // R 1 >= 1
      {1, 5, 5, 1, 0, false, GS::LevelFailed, true, 5},      // R 0 < 1
      {1, 5, 2, 2, 0, false, GS::LevelCompleted, true, -1},
      {2, 6, 5, 3, 0, false, GS::LevelObjective, false, 6},
      {2, 6, 6, 3, 0, false, GS::LevelFailed, true, 6},
      {2, 6, 4, 4, 0, false, GS::LevelCompleted, true, -1},
      {3, 8, 5, 0, 0, false, GS::LevelObjective, false, -1},
      {3, 8, 6, 0, 0, false, GS::LevelCompleted, true, -1},
      {4, 3, 0, 0, 0, false, GS::LevelCompleted, true, -1},
      {4, 3, 0, 0, 0, true, GS::GamePlay, true, -1},
      {5, 9, 8, 0, 0, false, GS::LevelObjective, false, -1},
      {5, 9, 9, 0, 0, false, GS::LevelCompleted, true, -1},
      {6, 12, 10, 0, 9, false, GS::LevelObjective, false, 12},
      {6, 10, 10, 0, 9, false, GS::LevelFailed, true, 10},
      {6, 10, 10, 0, 10, false, GS::LevelCompleted, true, -1},
      {7, 5, 4, 3, 0, false, GS::LevelObjective, false, 5},  // R 1 = 4 - 3
      {7, 5, 5, 3, 0, false, GS::LevelFailed, true, 5},
      {7, 5, 4, 4, 0, false, GS::LevelCompleted, true, -1},
      {8, 3, 0, 0, 0, false, GS::LevelCompleted, true, -1},
      {8, 3, 0, 0, 0, true, GS::GamePlay, true, -1},
      {9, 3, 3, 9, 9, false, GS::GamePlay, false, -1},
      {-1, 3, 3, 9, 9, false, GS::GamePlay, false, -1},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(row++) + " level " + std::to_string(c.level));
    test::TestWorld w;  // a scene of its own, so guard counts do not add up
    GameConstants::ResetForTests();
    SoundManager* sound = test::MakeSoundManager(w);
    w.Step();
    for (int i = 0; i < c.enemies; ++i) w.Create("Guard")->tag = "Enemy";
    Ring* ring = w.Create("Ring")->AddComponent<Ring>();
    GameObject* next = nullptr;
    if (c.withNext) {
      next = w.Create("Ring2");
      next->SetActive(false);
      ring->nextRing = Ref<GameObject>(next);
    }
    // Taken before the visit, so that the ring's removal can be seen after the Step below.
    Ref<GameObject> ringObj(ring->gameObject());
    GameConstants::currentLevel = c.level;
    GameConstants::EnemyDiedCounter = c.kills;
    GameConstants::EnemyDiedByArrowCounter = c.arrows;
    GameConstants::EnemyDiedBySurrikenCounter = c.shurikens;

    ring->checkNextState(nullptr, sound);

    EXPECT_EQ(GameConstants::currentGameState, c.after);
    // Reading the ring is still valid here, because a removed ring goes away only with the Step
    // that follows.
    EXPECT_EQ(ring->totalEnemies, c.totalEnemies);
    // Reaching a goal means completing the level or, on levels 4 and 8, handing over to a next
    // ring. Both ask for effect 15.
    const bool goal = c.after == GS::LevelCompleted || (c.withNext && c.level % 4 == 0);
    EXPECT_EQ(sound->isSoundPlayed && sound->mSoundCurrentID == 15, goal);
    if (!goal) {
      // The comparison above would also pass if some other effect had played, so this demands
      // silence.
      EXPECT_FALSE(sound->isSoundPlayed);
    }
    if (next) {
      EXPECT_TRUE(next->activeSelf());
    }
    // A visit reads the kill counter but must not use it up.
    EXPECT_EQ(GameConstants::EnemyDiedCounter, c.kills);
    w.Step();
    EXPECT_EQ(static_cast<bool>(ringObj), !c.removed);
  }
}

TEST_F(RingTest, FrozenOutsideGamePlay) {
  for (GameState s : {GameState::LevelCompleted, GameState::LevelFailed, GameState::LevelPaused,
                      GameState::LevelObjective}) {
    SCOPED_TRACE(static_cast<int>(s));
    Ring* ring = MakeRing();
    Ref<GameObject> obj(ring->gameObject());
    // Level 0 completes on any visit during GamePlay. Where the state is LevelCompleted already,
    // the surviving ring and the missing sound are what show that the visit was ignored.
    GameConstants::currentLevel = 0;
    GameConstants::currentGameState = s;
    ring->checkNextState(nullptr, sm);
    world.Step();
    EXPECT_EQ(GameConstants::currentGameState, s);
    EXPECT_TRUE(obj);
    EXPECT_EQ(TakeRequestedEffect(), 0);
    EXPECT_EQ(ring->totalEnemies, -1);
  }
}

TEST_F(RingTest, ChainOfThreeAdvancesOneRingPerVisitThenCompletes) {
  // Level 4 asks for no kills, so every visit moves the chain on.
  GameConstants::currentLevel = 4;
  Ring* rings[3] = {MakeRing("Ring0"), MakeRing("Ring1"), MakeRing("Ring2")};
  // Only the first ring starts active; each later one is switched on by the ring before it.
  for (int i = 1; i < 3; ++i) {
    rings[i]->gameObject()->SetActive(false);
    rings[i - 1]->nextRing = Ref<GameObject>(rings[i]->gameObject());
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Ref<GameObject> obj(rings[i]->gameObject());
    rings[i]->checkNextState(nullptr, sm);
    // The state is still GamePlay after the first two rings, so it cannot be what turns the second
    // call away: the ring itself has to know it is spent.
    rings[i]->checkNextState(nullptr, sm);  // a second entry in the same frame changes nothing
    EXPECT_EQ(TakeRequestedEffect(), 15);
    world.Step();
    EXPECT_FALSE(obj);
    EXPECT_EQ(GameConstants::currentGameState, i < 2 ? GameState::GamePlay : GameState::LevelCompleted);
    if (i < 2) {
      EXPECT_TRUE(rings[i + 1]->gameObject()->activeSelf());
    }
  }
}

TEST_F(RingTest, GuardsAreCountedOnceAndVisitsJudgeTheCountersOfTheMoment) {
  AddEnemies(5);
  Ring* ring = MakeRing();
  // Level 3 needs 6 kills and has 5, and its rule does not count guards. The total is therefore
  // first taken in the level 1 visit below.
  GameConstants::currentLevel = 3;
  GameConstants::EnemyDiedCounter = 5;
  ring->checkNextState(nullptr, nullptr);  // no sound manager: judged all the same
  EXPECT_EQ(GameConstants::currentGameState, GameState::LevelObjective);

  GameConstants::currentLevel = 1;
  GameConstants::currentGameState = GameState::GamePlay;
  GameConstants::EnemyDiedCounter = 3;
  GameConstants::EnemyDiedByArrowCounter = 1;
  // R is 5 - 3 = 2 with one arrow kill missing, so the level can still be won and the ring stays.
  ring->checkNextState(nullptr, sm);
  EXPECT_EQ(ring->totalEnemies, 5);
  AddEnemies(3);  // late arrivals do not change the kept total: R = 5 - 5 = 0
  GameConstants::currentGameState = GameState::GamePlay;
  GameConstants::EnemyDiedCounter = 5;
  // Had the guards been counted again, R would be 8 - 5 = 3 and the level would still be open.
  // Failing it proves the first total was kept.
  ring->checkNextState(nullptr, sm);
  EXPECT_EQ(ring->totalEnemies, 5);
  EXPECT_EQ(GameConstants::currentGameState, GameState::LevelFailed);
  EXPECT_EQ(TakeRequestedEffect(), 0);
}

// These names are looked up as strings, so renaming a member without its registration breaks the
// lookup while the C++ still compiles.
TEST_F(RingTest, RegisteredForScenesAndTheDriver) {
  const TypeInfo* info = TypeRegistry::Find("Ring");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->FindField("nextRing"), nullptr);
  EXPECT_NE(info->FindField("totalEnemies"), nullptr);
  ASSERT_NE(info->FindMethod("checkNextState"), nullptr);
  EXPECT_EQ(info->FindMethod("checkNextState")->arity, 2u);
  EXPECT_NE(info->FindMethod("setLevelCompleteState"), nullptr);
}

TEST_F(RingTest, LevelCompleteRoutineRunsTheFinale) {
  Ring* ring = MakeRing();
  Transform* t = ring->gameObject()->transform();
  auto* anim = world.Create("Model", t)->AddComponent<Animation>();
  // Creation order makes Model, Glow and Banner children 0, 1 and 2 of the ring.
  world.Create("Glow", t);
  GameObject* banner = world.Create("Banner", t);
  banner->SetActive(false);

  TypeInfo const* info = TypeRegistry::Find("Ring");
  Value result;
  std::string err;
  // Started through the registry with no arguments, which also proves that the registered entry
  // reaches the routine.
  ASSERT_TRUE(info->FindMethod("setLevelCompleteState")->call(ring, {}, result, err)) << err;
  // The sums bracket two moments: 1.9 s and 2.1 s around the swap from animation to banner at 2 s,
  // then 14.9 s and 15.2 s around completion at 15 s.
  world.StepSeconds(1.9);
  EXPECT_TRUE(anim->IsEnabled());
  EXPECT_FALSE(banner->activeSelf());
  world.StepSeconds(0.2);
  EXPECT_FALSE(anim->IsEnabled());
  EXPECT_TRUE(banner->activeSelf());
  world.StepSeconds(12.8);
  EXPECT_EQ(GameConstants::currentGameState, GameState::GamePlay);
  world.StepSeconds(0.3);
  EXPECT_EQ(GameConstants::currentGameState, GameState::LevelCompleted);

  // A ring without children only waits; a level lost meanwhile stays lost.
  Ring* bare = MakeRing("Bare");
  GameConstants::currentGameState = GameState::GamePlay;
  bare->StartLevelCompleteState();
  world.StepSeconds(5.0);
  GameConstants::currentGameState = GameState::LevelFailed;
  // 16 s in all, past the moment of completion, so the routine has had its chance to overwrite the
  // lost state.
  world.StepSeconds(11.0);
  EXPECT_EQ(GameConstants::currentGameState, GameState::LevelFailed);
}

}  // namespace
}  // namespace kage
