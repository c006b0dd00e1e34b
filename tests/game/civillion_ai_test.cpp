// Civilians on a flat navmesh beside a stand-in hero: where a stroll starts,
// pauses and the 20-second round, the panic and the priest's blessing, the
// prisoner's escape, death, and the cheering spectators.
#include "game/npc/civillion_ai.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/civilian_rig.h"
#include "fixtures/stub_clips.h"
#include "game/npc/change_civillion_animations.h"
#include "game/npc/civilian_panic_sphere.h"
#include "game/session/door.h"
#include "game/session/game_constants.h"
#include "game/weapons/player_weapon.h"

namespace kage {
namespace {

using test::CivilianRig;
using test::PlayingClip;

constexpr Vec3 kFar{0, 0, -30};  // the hero, well outside every panic sphere

NavMeshAgent* Agent(const CivillionAI& c) { return c.npcBody().agent(); }

// The index counts children of the way point parent, in the order the test listed them.
Vec3 WayPoint(const CivillionAI& c, int i) {
  return c.patrolWayPoints.Get()->transform()->GetChild(i)->position();
}

// Checks the index and the agent's real destination together, so an index that moves on without a
// new path is caught. Height is left out of the comparison.
void ExpectHeadingFor(const CivillionAI& c, int i) {
  EXPECT_EQ(c.wayPointIndex, i);
  const Vec3 d = Agent(c)->destination();
  const Vec3 w = WayPoint(c, i);
  EXPECT_NEAR(d.x, w.x, 0.05f);
  EXPECT_NEAR(d.z, w.z, 0.05f);
}

TEST(CivillionAITest, StartsAtTheFirstWayPointWithinTenNotTheNearest) {
  CivilianRig rig;
  rig.PlaceHero(kFar);
  // The distances are 12, 9 and 2 m: index 0 is too far, index 1 is the first within ten, and
  // index 2 is nearer but comes later.
  GameObject* points = rig.WayPoints({{12, 0, 0}, {0, 0, 9}, {0, 0, 2}});
  CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) { civ.patrolWayPoints = points; });
  rig.Frame();
  ExpectHeadingFor(*c, 1);
  EXPECT_EQ(PlayingClip(*c), "walking");
  EXPECT_FLOAT_EQ(Agent(*c)->speed, CivillionAI::kWalkSpeed);
  EXPECT_FLOAT_EQ(Agent(*c)->stoppingDistance, 1.0f);
  // The pause length is drawn at the start, somewhere from 1 to 10 s.
  EXPECT_GE(c->atTargetWaitTime, 1.0f);
  EXPECT_LE(c->atTargetWaitTime, 10.0f);
}

TEST(CivillionAITest, WithNoneWithinTenTheStartIsRandomButNeverTheLast) {
  std::set<int> starts;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    CivilianRig rig(seed);
    rig.PlaceHero(kFar);
    // Each point is 15 m away, so none qualifies as a near start; the allowed draws are 0, 1 and
    // 2.
    GameObject* points = rig.WayPoints({{15, 0, 0}, {-15, 0, 0}, {0, 0, 15}, {0, 0, -15}});
    CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) { civ.patrolWayPoints = points; });
    rig.Frame();
    // Stops here on a negative index, because the helper below uses it to fetch a child.
    ASSERT_GE(c->wayPointIndex, 0) << seed;
    EXPECT_LT(c->wayPointIndex, 3) << seed;
    ExpectHeadingFor(*c, c->wayPointIndex);
    starts.insert(c->wayPointIndex);
  }
  EXPECT_GT(starts.size(), 1u);  // drawn, not fixed
}

TEST(CivillionAITest, APauseThenARandomNextWayPointNeverTheLast) {
  CivilianRig rig;
  rig.PlaceHero(kFar);
  GameObject* points = rig.WayPoints({{0, 0, 3}, {3, 0, 0}, {-3, 0, 0}, {0, 0, 4}});
  CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) { civ.patrolWayPoints = points; });
  rig.Frame();
  // Shortens the pause so that several fit into the 19 s watched. It is set after the first frame,
  // by which time the random length has been drawn.
  c->atTargetWaitTime = 0.5f;
  int picks = 0;
  int last = c->wayPointIndex;
  // Within the first round of the 20-second routine only pauses pick.
  for (int f = 0; f < 19 * 60; ++f) {
    // Read before the frame runs: a timer that was going and is zero afterwards marks the very
    // frame in which the pause ended and the next way point was picked.
    const bool pausing = c->waitAtTargetTimer > 0.0f;
    if (pausing) {
      EXPECT_EQ(PlayingClip(*c), "idle");
      EXPECT_FLOAT_EQ(Agent(*c)->speed, 0.0f);
    }
    rig.Frame();
    if (pausing && c->waitAtTargetTimer == 0.0f) {
      ++picks;
      // Index 3 is the last of the four, which a pause must not pick.
      EXPECT_NE(c->wayPointIndex, 3);
      EXPECT_EQ(PlayingClip(*c), "walking");
    }
    last = c->wayPointIndex;
  }
  EXPECT_NE(last, 3);
  // Guards against a loop that passes because he hardly ever paused.
  EXPECT_GE(picks, 3);
}

TEST(CivillionAITest, EveryTwentySecondsTheNextWayPointInOrderIncludingTheLast) {
  CivilianRig rig;
  rig.PlaceHero(kFar);
  // Far apart: he never reaches one within a round, so only the routine retargets.
  GameObject* points = rig.WayPoints({{0, 0, 35}, {35, 0, 0}, {-35, 0, 0}});
  // He starts 10 m from the first way point and about 43 m from the other two, so the start is
  // index 0.
  CivillionAI* c = rig.Spawn({0, 0, 25}, [&](CivillionAI& civ) { civ.patrolWayPoints = points; });
  rig.Frame();
  ExpectHeadingFor(*c, 0);
  // The order runs on by one and wraps after index 2, so four rounds show the last way point being
  // used and the return to the first.
  for (const int expected : {1, 2, 0, 1}) {
    rig.Seconds(20.0);
    ExpectHeadingFor(*c, expected);
    EXPECT_EQ(PlayingClip(*c), "walking");
  }
}

// The hero steps into the sphere, out, and in again a second later: one panic,
// timed from the first entry. Other bodies do not frighten anyone.
TEST(CivillionAITest, TheHeroEnteringTheSpherePanicsOnce) {
  struct Row {
    const char* tag;
    bool isMale;
    bool panics;
    const char* cry;
  };
  // The third row puts another tag on the same body, so the tag alone decides whether he panics.
  for (const Row row : {Row{"Player", true, true, "terrifiedMale"}, Row{"Player", false, true, "terrifiedFemale"},
                        Row{"Enemy", true, false, ""}}) {
    CivilianRig rig;
    rig.guards.heroObject->tag = row.tag;
    rig.PlaceHero(kFar);
    GameObject* points = rig.WayPoints({{0, 0, 30}, {30, 0, 0}});
    CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) {
      civ.patrolWayPoints = points;
      civ.isMale = row.isMale;
    });
    rig.Frame();
    // He has already begun to walk, so the hero is placed relative to where he is now and not to
    // the spawn point.
    const Vec3 at = c->transform()->position();
    // At 2.5 m the hero's body reaches into the panic sphere; the 8 m used further down is clear
    // of it.
    rig.PlaceHero(at + Vec3(2.5f, 0, 0));
    rig.Frame(2);
    EXPECT_EQ(c->isTerrified, row.panics) << row.tag;
    EXPECT_EQ(PlayingClip(*c), row.panics ? "terrified" : "walking") << row.tag;
    EXPECT_EQ(rig.LastVoiceOver(), row.cry) << row.tag;
    if (!row.panics) continue;
    EXPECT_FLOAT_EQ(Agent(*c)->speed, 0.0f);

    rig.PlaceHero(at + Vec3(8, 0, 0));
    rig.Seconds(0.5);
    rig.PlaceHero(at + Vec3(2.5f, 0, 0));
    rig.Seconds(1.3);  // 1.83 s after the first entry
    EXPECT_TRUE(c->isTerrified);
    EXPECT_EQ(PlayingClip(*c), "terrified");
    // This makes about 2.08 s since the first entry. Had the second entry, at about 0.53 s,
    // restarted the 2 s, he would cower until about 2.53 s and the checks below would fail.
    rig.Seconds(0.25);
    // Ran off to the next waypoint in order, at a run.
    EXPECT_FALSE(c->isTerrified);
    ExpectHeadingFor(*c, 1);
    EXPECT_EQ(PlayingClip(*c), "run");
    EXPECT_FLOAT_EQ(Agent(*c)->speed, CivillionAI::kRunSpeed);
  }
}

// Caught pausing at a waypoint, he cowers the whole 2 s: the pause neither
// stands him back to "idle" nor sends him walking before the panic ends.
TEST(CivillionAITest, APanicAtAWayPointHoldsUntilItRunsHimOff) {
  CivilianRig rig;
  rig.PlaceHero(kFar);
  // The first way point is 0.5 m away, inside his 1 m stopping distance, so he arrives at once and
  // starts his pause.
  GameObject* points = rig.WayPoints({{0, 0, 0.5f}, {20, 0, 0}, {-20, 0, 0}});
  CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) { civ.patrolWayPoints = points; });
  rig.Frame(2);
  // Shorter than the panic, so a pause that kept counting would run out while he cowers and show
  // up in the loop below.
  c->atTargetWaitTime = 0.5f;
  ASSERT_EQ(PlayingClip(*c), "idle");
  rig.PlaceHero({2.5f, 0, 0});
  rig.Frame();
  ASSERT_TRUE(c->isTerrified);
  // 110 frames are about 1.83 s, just short of the panic's 2 s; the 0.25 s after the loop carries
  // him past it.
  for (int f = 0; f < 110; ++f) {
    rig.Frame();
    ASSERT_EQ(PlayingClip(*c), "terrified") << f;
    ASSERT_EQ(c->wayPointIndex, 0) << f;
    ASSERT_FLOAT_EQ(Agent(*c)->speed, 0.0f) << f;
  }
  rig.Seconds(0.25);
  ExpectHeadingFor(*c, 1);
  EXPECT_EQ(PlayingClip(*c), "run");
}

// The priest prays over a hero without a shield, blesses him 2 s later and
// leaves 2 s after that; a shielded hero only sees him wait and run off.
TEST(CivillionAITest, ThePriestBlessesOnlyAnUnshieldedHero) {
  for (const bool shielded : {false, true}) {
    CivilianRig rig;
    GameConstants::isShieldVisible = shielded;
    rig.PlaceHero(kFar);
    GameObject* effect = rig.world.Create("Blessing");
    // The original effect carries the tag too, so the search below finds one object when nothing
    // was spawned and two when a copy was. It is parked 20 m down, well away from where the copy
    // belongs.
    effect->tag = "Blessing";
    effect->transform()->SetPosition({0, -20, 0});
    GameObject* points = rig.WayPoints({{0, 0, 30}, {30, 0, 0}});
    CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) {
      civ.patrolWayPoints = points;
      civ.isPriest = true;
      civ.shieldParticleEffect = effect;
    });
    // A Ref turns false once its object is destroyed, which the raw pointer cannot show.
    Ref<GameObject> priest = c->gameObject();
    rig.Frame();
    const Vec3 at = c->transform()->position();
    rig.PlaceHero(at + Vec3(3, 0, 0));
    rig.Frame(2);
    const auto effects = GameObject::FindGameObjectsWithTag("Blessing");
    ASSERT_EQ(effects.size(), shielded ? 1u : 2u) << shielded;
    EXPECT_EQ(PlayingClip(*c), shielded ? "walking" : "dua") << shielded;
    EXPECT_EQ(rig.LastVoiceOver(), "") << "a priest does not cry out";
    if (!shielded) {
      const Vec3 burst = effects[1]->transform()->position();
      // The copy appears 0.656 m above the spot where he stood.
      EXPECT_NEAR(glm::distance(burst, at + Vec3(0, 0.656f, 0)), 0.0f, 0.05f);
      // The hero stands on his +x side, so facing him means a forward x of 1.
      EXPECT_NEAR(c->transform()->forward().x, 1.0f, 1e-3f);  // turned to the hero
    }
    rig.Seconds(1.8);
    // About 1.83 s in, the shield must not have come yet. The condition matters for the unshielded
    // hero alone, as the other had his shield from the start.
    EXPECT_FALSE(GameConstants::isShieldVisible && !shielded);
    // Takes the time past 2 s, when the blessing gives the shield.
    rig.Seconds(0.25);
    EXPECT_TRUE(GameConstants::isShieldVisible);
    if (shielded) {
      EXPECT_EQ(PlayingClip(*c), "run");
      ExpectHeadingFor(*c, 1);
      // Goes beyond the 4 s at which a priest who had given his blessing would be gone.
      rig.Seconds(3.0);
      EXPECT_TRUE(priest) << "he stays in the level";
      continue;
    }
    // About 3.88 s in all, still short of 4; the next 0.25 s crosses it.
    rig.Seconds(1.8);
    EXPECT_TRUE(priest);
    rig.Seconds(0.25);
    EXPECT_FALSE(priest) << "gone 4 s after the blessing began";
  }
}

TEST(CivillionAITest, APrisonerLeavesOnlyThroughAnOpenDoor) {
  // Without a door the reference stays null, and he must wait just as he does behind a shut one.
  enum class Cell { NoDoor, Shut, Opens };
  for (const Cell cell : {Cell::NoDoor, Cell::Shut, Cell::Opens}) {
    CivilianRig rig;
    rig.PlaceHero(kFar);
    Door* door = nullptr;
    if (cell != Cell::NoDoor) {
      GameObject* o = rig.world.Create("LockupGate");
      door = o->AddComponent<Door>();
      // The test sets the gate's state by hand through isGateOpen.
      door->SetEnabled(false);
    }
    GameObject* exit = rig.world.Create("ExitPoint");
    exit->transform()->SetPosition({12, 0, 6});
    CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) {
      civ.isPrisoner = true;
      civ.mDoor = door;
      civ.mExitPoint = exit;
    });
    Ref<GameObject> prisoner = c->gameObject();
    // In all three cases he waits first, since nothing has been opened yet.
    rig.Seconds(3.0);
    EXPECT_EQ(PlayingClip(*c), "idle");
    EXPECT_LT(glm::length(c->transform()->position()), 0.05f);
    // A stroller stops 1 m short of his way point, but a prisoner is to go right up to the exit.
    EXPECT_FLOAT_EQ(Agent(*c)->stoppingDistance, 0.0f);
    if (cell != Cell::Opens) {
      if (door) door->isGateOpen = false;
      rig.Seconds(25.0);  // past a 20-second round: prisoners have none
      ASSERT_TRUE(prisoner);
      EXPECT_LT(glm::length(c->transform()->position()), 0.05f);
      EXPECT_FALSE(c->isTrackOnExitPoint);
      continue;
    }
    door->isGateOpen = true;
    rig.Frame();
    ASSERT_TRUE(prisoner);
    EXPECT_TRUE(c->isTrackOnExitPoint);
    EXPECT_EQ(PlayingClip(*c), "run");
    // He runs the 13.4 m to the exit at 2 m/s, seen all the way, and goes there.
    rig.Seconds(3.0);
    ASSERT_TRUE(prisoner);
    // Three seconds at 2 m/s cover about 6 m of the 13.4, leaving some 7.4. The wide bounds allow
    // for getting up to speed, yet rule out both standing still and jumping to the exit.
    const float left = glm::distance(c->transform()->position(), exit->transform()->position());
    EXPECT_GT(left, 4.0f);
    EXPECT_LT(left, 10.0f);
    // Nine seconds of running would cover 18 m, more than the whole way.
    rig.Seconds(6.0);
    EXPECT_FALSE(prisoner) << "removed on arrival";
  }
}

// The hero at the cell door frightens a prisoner he has just freed: the fright
// ends in the run for the exit, never back to a waypoint in his cell.
TEST(CivillionAITest, AFreedPrisonerFrightenedAtTheDoorStillRunsForTheExit) {
  CivilianRig rig;
  rig.PlaceHero(kFar);
  GameObject* gate = rig.world.Create("LockupGate");
  Door* door = gate->AddComponent<Door>();
  door->SetEnabled(false);
  GameObject* exit = rig.world.Create("ExitPoint");
  exit->transform()->SetPosition({12, 0, 6});
  // These points lie in his cell, so a fright that ended like a stroller's, with the next way
  // point, would turn him back from the exit.
  GameObject* cell = rig.WayPoints({{-1, 0, 0}, {0, 0, 1}});
  CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) {
    civ.isPrisoner = true;
    civ.mDoor = door;
    civ.mExitPoint = exit;
    civ.patrolWayPoints = cell;
  });
  Ref<GameObject> prisoner = c->gameObject();
  rig.Frame();
  door->isGateOpen = true;
  // A frame with the gate open lets him set off before the hero appears, so the fright interrupts
  // a run already begun.
  rig.Frame();
  rig.PlaceHero({2.5f, 0, 0});
  rig.Frame(2);
  ASSERT_TRUE(c->isTerrified);
  // Outlasts the 2 s panic, so he should be running again, though still short of the exit.
  rig.Seconds(3.0);
  ASSERT_TRUE(prisoner) << "he must not vanish in his cell";
  EXPECT_FALSE(c->isTerrified);
  EXPECT_EQ(PlayingClip(*c), "run");
  // With the second or so left over from the wait above he has about 10 s of running, against the
  // 6.7 s that 13.4 m takes at 2 m/s.
  rig.Seconds(9.0);
  EXPECT_FALSE(prisoner) << "gone at the exit";
}

// An arrow runs into him: dead at once with one of the five falls.
TEST(CivillionAITest, AProjectileKillsAtOnceAndABlowToTheDeadChangesNothing) {
  std::set<std::string> falls;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    CivilianRig rig;
    rig.PlaceHero(kFar);
    GameObject* points = rig.WayPoints({{0, 0, 5}, {5, 0, 0}});
    CivillionAI* c = rig.Spawn({0, 0, 0}, [&](CivillionAI& civ) { civ.patrolWayPoints = points; });
    rig.Frame();
    // Clears effects and log lines left from setting up, so what is read after the hit belongs to
    // the hit.
    test::TakeRequestedEffect(*rig.guards.sm);
    rig.world.TakeLog();
    GameObject* arrow = rig.world.Create("Arrow");
    arrow->tag = "Weapon";
    arrow->AddComponent<PlayerWeapon>()->currentWeapon = PlayerWeapon::Weapon::Arrow;
    Ref<GameObject> spent = arrow;
    // The counter is a static shared by the whole session, so the test compares against its value
    // before the hit.
    const int arrows = GameConstants::EnemyDiedByArrowCounter;
    // Makes the draw the hit is expected to make, then seeds again so the hit repeats it. A draw
    // of 7 gives 7 % 5 + 1 = 3, so "death03". A further random draw placed before this one in the
    // death code would break the match.
    Random::InitState(seed);
    const std::string fall = "death0" + std::to_string(Random::Range(0, 10000) % 5 + 1);
    Random::InitState(seed);
    Collision hit;
    hit.gameObject = arrow;
    // Calls the handler directly with a hand-made collision, so the checks that follow see his
    // state before another frame has run.
    c->OnCollisionEnter(hit);

    EXPECT_TRUE(c->isDied);
    EXPECT_EQ(PlayingClip(*c), fall);
    falls.insert(fall);
    EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, arrows + 1);
    EXPECT_EQ(test::TakeRequestedEffect(*rig.guards.sm), 13);
    // Body collider and panic sphere are off, the body is kinematic and the agent stopped. The
    // unchanged resting place checked further down depends on these.
    EXPECT_FALSE(c->GetComponent<BoxCollider>()->IsEnabled());
    EXPECT_FALSE(c->gameObject()->GetComponentInChildren<SphereCollider>(true)->IsEnabled());
    EXPECT_TRUE(c->npcBody().body()->isKinematic());
    EXPECT_TRUE(Agent(*c)->isStopped());
    EXPECT_TRUE(rig.world.LogContains("Died:Civilian"));
    // The arrow's removal is looked for after a frame has passed, not straight after the hit.
    rig.Frame();
    EXPECT_FALSE(spent) << "the arrow is spent";

    const Vec3 lying = c->transform()->position();
    rig.world.TakeLog();
    // A second death must be ignored: the same fall stays on show, with no new effect and no new
    // log line.
    c->showDiedCivilion();
    EXPECT_EQ(PlayingClip(*c), fall);
    rig.Seconds(21.0);  // past the 20-second round, which died with him
    EXPECT_EQ(test::TakeRequestedEffect(*rig.guards.sm), 0);
    EXPECT_FALSE(rig.world.LogContains("Died:"));
    EXPECT_LT(glm::distance(c->transform()->position(), lying), 1e-3f);
  }
  // The 24 seeds must between them bring up each of the five falls.
  EXPECT_EQ(falls.size(), 5u);
}

TEST(CivillionAITest, SpectatorsFaceTheirPointAndOnlyCheerOnceTheLevelIsWon) {
  for (const GameState state : {GameState::GamePlay, GameState::LevelCompleted}) {
    CivilianRig rig;
    GameConstants::currentGameState = state;
    GameObject* arena = rig.world.Create("Arena");
    // The point to face lies on the -x side, so the forward x checked at the end is -1.
    arena->transform()->SetPosition({-6, 0, 0});
    ChangeCivillionAnimations* s = rig.SpawnSpectator({0, 0, 0}, arena);
    std::set<std::string> shown;
    for (int change = 0; change < 12; ++change) {
      rig.Frame();
      const std::string clip = test::PlayingClip(s->npcBody().animation());
      // The || binds tighter than the ?:, so "Victory" is expected if either condition holds.
      EXPECT_EQ(clip, s->isVictory || state == GameState::LevelCompleted ? "Victory" : "Clapping");
      shown.insert(clip);
      // Together with the single frame at the top of the loop this makes exactly 3 s a turn, which
      // keeps each sample in step with the changes.
      rig.Seconds(3.0 - 1.0 / 60.0);
    }
    EXPECT_NEAR(s->transform()->forward().x, -1.0f, 1e-3f);
    // Before the win both clips must turn up within twelve samples; after it, just the one.
    EXPECT_EQ(shown.size(), state == GameState::LevelCompleted ? 1u : 2u);
  }
}

// The shipped looks: each strolls (or waits in his cell) on its own clips, and
// a real arrow from its template kills it.
TEST(CivillionAITest, TheTemplatesWalkAndDieOfARealArrow) {
  struct Row {
    const char* path;
    bool isPrisoner;
    bool isPriest;
    bool isMale;
  };
  for (const Row& row : {Row{"templates/npc/civilian_male.json", false, false, true},
                         Row{"templates/npc/civilian_female.json", false, false, false},
                         Row{"templates/npc/prisoner.json", true, false, true},
                         Row{"templates/npc/priest.json", false, true, true}}) {
    CivilianRig rig;
    rig.PlaceHero({0, 0, -20});
    // He walks away down the arrow's line.
    GameObject* points = rig.WayPoints({{0, 0, 12}, {0, 0, 16}});
    auto tmpl = Assets::Load<Template>(row.path);
    // Stops on a failed load, because the template is dereferenced on the next line.
    ASSERT_TRUE(tmpl) << row.path;
    GameObject* o = Instantiate(*tmpl, Vec3(0, 0, 6), Quat(1, 0, 0, 0));
    auto* c = o->GetComponent<CivillionAI>();
    ASSERT_TRUE(c) << row.path;
    EXPECT_EQ(o->tag, "Civillion");
    EXPECT_EQ(c->isPrisoner, row.isPrisoner) << row.path;
    EXPECT_EQ(c->isPriest, row.isPriest) << row.path;
    EXPECT_EQ(c->isMale, row.isMale) << row.path;
    EXPECT_TRUE(c->shieldParticleEffect) << row.path;
    // The panic sphere sits on a child object that passes the contact on, so its layer, trigger
    // flag and radius are checked there.
    const auto* relay = o->GetComponentInChildren<CivilianPanicSphere>();
    ASSERT_TRUE(relay) << row.path;
    EXPECT_EQ(relay->gameObject()->layer, CivillionAI::kPanicLayer);
    const auto* sphere = relay->GetComponent<SphereCollider>();
    ASSERT_TRUE(sphere && sphere->isTrigger) << row.path;
    EXPECT_FLOAT_EQ(sphere->radius, CivilianRig::kPanicRadius);
    // The prisoner gets no way points and no door, so he stays idle where he was placed.
    if (!row.isPrisoner) c->patrolWayPoints = points;
    rig.Seconds(1.0);
    EXPECT_EQ(PlayingClip(*c), row.isPrisoner ? "idle" : "walking") << row.path;

    auto arrow = Assets::Load<Template>("templates/weapons/arrow.json");
    ASSERT_TRUE(arrow);
    const Vec3 at = o->transform()->position();
    // Starts at z = 0 on his own x, with no rotation, so it flies along +z into his back even if
    // he has drifted sideways.
    Ref<GameObject> shot(Instantiate(*arrow, Vec3(at.x, 1.2f, 0), Quat(1, 0, 0, 0)));
    rig.world.TakeLog();
    // The arrow going away does not prove a hit by itself, so his death is checked as well.
    ASSERT_TRUE(rig.guards.FrameUntil([&] { return !shot; }, 120)) << row.path;
    EXPECT_TRUE(c->isDied) << row.path;
    EXPECT_TRUE(rig.world.LogContains("Died:")) << row.path;
  }
}

TEST(CivillionAITest, TheSpectatorTemplateCheers) {
  CivilianRig rig;
  auto tmpl = Assets::Load<Template>("templates/npc/spectator.json");
  ASSERT_TRUE(tmpl);
  GameObject* o = Instantiate(*tmpl, Vec3(0, 0, 6), Quat(1, 0, 0, 0));
  auto* s = o->GetComponent<ChangeCivillionAnimations>();
  ASSERT_TRUE(s);
  // Names the object he faces before his first frame runs.
  s->pPlayer = rig.guards.heroObject;
  rig.Frame(2);
  const std::string clip = test::PlayingClip(s->npcBody().animation());
  // Which of the two clips he starts on may vary, so the expected name follows his own flag.
  EXPECT_EQ(clip, s->isVictory ? "Victory" : "Clapping");
}

}  // namespace
}  // namespace kage
