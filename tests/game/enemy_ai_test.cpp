// Guards on a flat navmesh against a stand-in hero: spotting and giving up,
// parries, the attack cadence and its one blow per swing, the level failure
// of guards that must not see the hero, the health bar, death, and the way
// back after a chase.
#include "game/npc/enemy_ai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/minimap_marker.h"
#include "fixtures/guard_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/weapons/player_weapon.h"

namespace kage {
namespace {

using test::GuardRig;
using test::PlayingClip;
using test::ZonesLive;

float Distance(const EnemyAI& g, const Vec3& p) { return glm::distance(g.transform()->position(), p); }

// Whether the guard's next parry draw parries: the draw is replayed from the seed.
bool ParriesWithSeed(uint64_t seed) {
  Random::InitState(seed);
  const bool parries = Random::Range(0, 10000) % 4 == 3;
  Random::InitState(seed);
  return parries;
}

uint64_t SeedThatParries(bool parries) {
  uint64_t seed = 1;
  while (ParriesWithSeed(seed) != parries) ++seed;
  return seed;
}

void Strike(EnemyAI& guard, PlayerWeapon::Weapon kind) {
  GameObject* o = GameObject::Create("Blow");
  auto* zone = o->AddComponent<PlayerWeapon>();
  zone->currentWeapon = kind;
  zone->WeaponAttack(guard.gameObject());
  Destroy(o);
}

TEST(EnemyAITest, SpotsInsideItsRangeOnly) {
  struct Row {
    float heroDistance;
    bool spotted;
  };
  for (const Row row : {Row{2.9f, true}, Row{3.0f, false}}) {
    GuardRig rig;
    rig.PlaceHero({0, 0, row.heroDistance});
    EnemyAI* guard = rig.Spawn({0, 0, 0});
    rig.Frame();
    EXPECT_EQ(guard->isStartTracking, row.spotted) << row.heroDistance;
    EXPECT_EQ(rig.hero->ememyForTarget.Get() == guard->transform(), row.spotted) << row.heroDistance;
  }
}

// A hero above or below (a roof, a ledge) is faced by the guard's heading
// alone: the guard turns to him upright and does not lean.
TEST(EnemyAITest, TurnsUprightToAHeroAboveOrBelow) {
  for (const float height : {3.0f, -3.0f}) {
    GuardRig rig;
    rig.PlaceHero({2.0f, height, 0.0f});
    EnemyAI* guard = rig.Spawn({0, 0, 0}, [](EnemyAI& g) { g.rangeDistance = 5.0f; });
    rig.Seconds(0.5);
    ASSERT_TRUE(guard->isStartTracking) << height;
    EXPECT_NEAR(guard->transform()->up().y, 1.0f, 1e-4f) << height;
    EXPECT_NEAR(guard->transform()->forward().x, 1.0f, 1e-3f) << height;
  }
}

// Engaged next to the hero, then the hero jumps away: beyond 1.5 times the
// range a guard gives up, and lets go of the lock, unless it has been struck
// (parried or not).
TEST(EnemyAITest, GivesUpBeyondOneAndAHalfRangesUnlessStruck) {
  enum class Struck { No, Parried, Hurt };
  struct Row {
    float jump;
    Struck struck;
    bool givesUp;
  };
  for (const Row row : {Row{4.4f, Struck::No, false}, Row{4.6f, Struck::No, true}, Row{8.0f, Struck::Parried, false},
                        Row{8.0f, Struck::Hurt, false}}) {
    GuardRig rig;
    rig.PlaceHero({0, 0, 1.2f});
    EnemyAI* guard = rig.Spawn({0, 0, 0});
    rig.Frame(2);
    ASSERT_TRUE(guard->isReached);
    if (row.struck != Struck::No) {
      Random::InitState(SeedThatParries(row.struck == Struck::Parried));
      guard->GotHit(1, true, false);
      EXPECT_EQ(guard->currentHealth, row.struck == Struck::Parried ? 100 : 99);
    }
    rig.world.TakeLog();
    rig.PlaceHero(guard->transform()->position() + Vec3(0, 0, row.jump));
    rig.Frame();
    EXPECT_EQ(!guard->isStartTracking && !guard->isAlwaysTracking, row.givesUp) << row.jump;
    EXPECT_EQ(guard->isPatrolling, row.givesUp) << row.jump;
    EXPECT_EQ(rig.world.LogContains("Patrol:true"), row.givesUp) << row.jump;
    // One who gives up lets go of the hero's lock, or he stays turned to a guard who left.
    EXPECT_EQ(rig.hero->ememyForTarget.Get() == guard->transform(), !row.givesUp) << row.jump;
    rig.Seconds(3.0);
    if (!row.givesUp) {
      EXPECT_LT(Distance(*guard, rig.heroObject->transform()->position()), 2.0f) << row.jump;
    }
  }
}

TEST(EnemyAITest, ParriesOneBlowInFourAndNeverAnArrow) {
  GuardRig rig;
  rig.PlaceHero({0, 0, 20});
  EnemyAI* guard = rig.Spawn({0, 0, 0});
  rig.Frame();
  int parried = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    const bool expected = ParriesWithSeed(seed);
    const int before = guard->currentHealth;
    guard->GotHit(1, true, false);
    const bool didParry = guard->currentHealth == before;
    EXPECT_EQ(didParry, expected) << seed;
    EXPECT_EQ(test::TakeRequestedEffect(*rig.sm), didParry ? 11 : 0) << seed;
    if (didParry) {
      EXPECT_EQ(PlayingClip(*guard), "defend");
    }
    parried += didParry;
  }
  EXPECT_GE(parried, 5);
  EXPECT_LE(parried, 15);
  // Arrows and shurikens cannot be parried, whatever the draw.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    ParriesWithSeed(seed);
    const int before = guard->currentHealth;
    guard->GotHit(1, false, seed % 2 == 0);
    EXPECT_EQ(guard->currentHealth, before - 1);
    EXPECT_EQ(test::TakeRequestedEffect(*rig.sm), seed % 2 == 0 ? 9 : 0);
  }
}

// Next to the hero the guard attacks every 2 D, its zones live for D of each
// cycle, with D between 1 and 1.5 s; each attack lands one blow, though all
// its zones touch the hero for the whole swing.
TEST(EnemyAITest, AttacksAtItsCadenceWithOneBlowPerSwing) {
  for (const uint64_t seed : {1u, 2u, 3u, 4u}) {
    for (const bool armed : {false, true}) {
      GuardRig rig(seed);
      rig.hero->currentHealth = 10000;
      rig.PlaceHero({0, 0, 1.2f});
      EnemyAI* guard = rig.Spawn({0, 0, 0}, [&](EnemyAI& g) { g.hasWeapon = armed; });
      rig.Frame();
      const float d = guard->attackDelay();
      EXPECT_GE(d, 1.0f);
      EXPECT_LE(d, 1.5f);

      std::vector<float> starts, ends;
      std::vector<int> blows;
      bool live = false;
      int health = rig.hero->currentHealth;
      while (Time::time < 12.0f) {
        rig.Frame();
        if (ZonesLive(*guard) != live) {
          live = !live;
          (live ? starts : ends).push_back(Time::time);
          if (live) {
            const std::string clip = PlayingClip(*guard);
            EXPECT_TRUE(clip.rfind(armed ? "sword0" : "punch0", 0) == 0 || clip.rfind("kicking0", 0) == 0) << clip;
            EXPECT_EQ(test::TakeRequestedEffect(*rig.sm), clip[0] == 'k' ? 5 : (armed ? 2 : 4)) << clip;
          } else {
            blows.push_back(health - rig.hero->currentHealth);
            health = rig.hero->currentHealth;
          }
        }
      }
      ASSERT_GE(starts.size(), 3u) << seed;
      // Each wait ends on the first frame past it.
      const float frame = static_cast<float>(test::TestWorld::kFrame) + 1e-4f;
      for (size_t k = 1; k < starts.size(); ++k) {
        EXPECT_GE(starts[k] - starts[k - 1], 2 * d) << seed;
        EXPECT_LE(starts[k] - starts[k - 1], 2 * (d + frame)) << seed;
      }
      for (size_t k = 0; k < ends.size(); ++k) EXPECT_NEAR(ends[k] - starts[k], d + frame / 2, frame / 2) << seed;
      // Fist 10, kick 15, sword 25: one of them per swing, never two. The rig's
      // zones all touch the hero, so an armed guard's swing may land by any.
      for (int b : blows) EXPECT_TRUE(b == 10 || b == 15 || (armed && b == 25)) << seed << " blow " << b;
      EXPECT_TRUE(guard->isAlwaysTracking);
    }
  }
}

// Real projectiles from their templates, launched at chest height at a guard 6 m away.
TEST(EnemyAITest, ProjectilesStrikeTheGuardAndAreGone) {
  struct Row {
    const char* path;
    Quat facing;  // a shuriken flies along its own -X
    int health;
  };
  for (const Row& row : {Row{"templates/weapons/arrow.json", Quat(1, 0, 0, 0), -900},
                         Row{"templates/weapons/surriken.json", math::Euler(0.0f, 90.0f, 0.0f), 50}}) {
    GuardRig rig;
    rig.PlaceHero({0, 0, -20});
    EnemyAI* guard = rig.Spawn({0, 0, 6});
    // A bone held out in front of him (a ragdoll body, dormant on the bone
    // layer) must not catch the shot.
    GameObject* forearm = rig.world.Create("Forearm");
    forearm->layer = 8;
    forearm->transform()->SetPosition({0, 1.3f, 5.2f});
    forearm->AddComponent<BoxCollider>()->size = Vec3(0.3f);
    forearm->AddComponent<Rigidbody>()->SetKinematic(true);
    rig.Frame();
    auto tmpl = Assets::Load<Template>(row.path);
    ASSERT_TRUE(tmpl);
    Ref<GameObject> projectile(Instantiate(*tmpl, Vec3(0, 1.3f, 0), row.facing));
    ASSERT_TRUE(rig.FrameUntil([&] { return !projectile; }, 120)) << row.path;
    EXPECT_EQ(guard->currentHealth, row.health) << row.path;
    EXPECT_EQ(guard->isDied, row.health <= 0) << row.path;
    EXPECT_TRUE(guard->isAlwaysTracking) << row.path;
  }
}

// A guard that must not see the hero: struck and alive, or spotting him, it
// starts the failure on the next frame; killed outright it never does.
TEST(EnemyAITest, ACaughtGuardFailsTheLevelAfterASlowMotionPause) {
  enum class How { ArrowKill, PunchSurvived, Spotted };
  for (const How how : {How::ArrowKill, How::PunchSurvived, How::Spotted}) {
    GuardRig rig;
    rig.PlaceHero({0, 0, how == How::Spotted ? 2.0f : 20.0f});
    EnemyAI* guard = rig.Spawn({0, 0, 0}, [](EnemyAI& g) { g.isLevelFailWhenCaught = true; });
    EnemyAI* other = rig.Spawn({10, 0, 0});
    rig.Frame();
    if (how == How::ArrowKill) Strike(*guard, PlayerWeapon::Weapon::Arrow);
    if (how == How::PunchSurvived) Strike(*guard, PlayerWeapon::Weapon::Right_Hand);
    if (how != How::Spotted) rig.Frame();
    if (how == How::ArrowKill) {
      EXPECT_TRUE(guard->isDied);
      rig.Seconds(2.0);
      EXPECT_EQ(GameConstants::currentGameState, GameState::GamePlay);
      EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
      EXPECT_FALSE(other->isAlwaysTracking);
      continue;
    }
    EXPECT_FLOAT_EQ(Time::timeScale, 0.1f);
    EXPECT_TRUE(other->isAlwaysTracking);
    const float start = Time::time;
    const double realStart = Time::realtimeSinceStartup;
    ASSERT_TRUE(rig.FrameUntil([] { return GameConstants::currentGameState == GameState::LevelFailed; }, 400));
    EXPECT_NEAR(Time::time - start, 0.5f, 0.01f);
    EXPECT_NEAR(Time::realtimeSinceStartup - realStart, 5.0, 0.1);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
  }
}

TEST(EnemyAITest, HealthBarShowsTheRemainingHealth) {
  GuardRig rig;
  rig.PlaceHero({0, 0, 20});
  GameObject* bar = rig.HealthBarTemplate();
  EnemyAI* guard = rig.Spawn({2, 0, 3}, [&](EnemyAI& g) {
    g.healthBar = bar;
    g.bloodParticle = rig.BloodTemplate();
  });
  rig.Frame();
  guard->GotHit(20, false, false);
  GameObject* shown = guard->healthBar.Get();
  ASSERT_TRUE(shown);
  ASSERT_NE(shown, bar->transform()->GetChild(0)->gameObject());
  EXPECT_EQ(shown->transform()->parent()->parent(), guard->transform());
  EXPECT_LT(glm::distance(shown->transform()->parent()->position(), guard->transform()->position()), 1e-4f);
  const Vec3 scale = shown->transform()->localScale();
  EXPECT_FLOAT_EQ(scale.x, 2.0f);
  EXPECT_FLOAT_EQ(scale.y, 2.0f);
  EXPECT_FLOAT_EQ(scale.z, 0.8f);
  guard->GotHit(100, false, false);
  EXPECT_FALSE(shown->transform()->parent()->gameObject()->activeSelf());
}

TEST(EnemyAITest, DeathIsFinal) {
  GuardRig rig;
  rig.PlaceHero({0, 0, 20});
  EnemyAI* guard = rig.Spawn({0, 0, 0});
  EnemyAI* other = rig.Spawn({5, 0, 0});
  rig.Frame();
  rig.hero->ememyForTarget = other->transform();
  Strike(*guard, PlayerWeapon::Weapon::Arrow);
  EXPECT_TRUE(guard->isDied);
  EXPECT_FALSE(rig.hero->ememyForTarget);
  EXPECT_EQ(GameConstants::EnemyDiedCounter, 1);
  EXPECT_FALSE(guard->GetComponent<MinimapMarker>()->IsEnabled());
  EXPECT_FALSE(guard->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_EQ(PlayingClip(*guard).rfind("death0", 0), 0u) << PlayingClip(*guard);
  const int health = guard->currentHealth;
  guard->GotHit(50, false, false);
  Strike(*guard, PlayerWeapon::Weapon::Sword);
  EXPECT_EQ(guard->currentHealth, health);
  EXPECT_EQ(GameConstants::EnemyDiedCounter, 1);
  rig.Seconds(1.3);
  auto* rb = guard->GetComponent<Rigidbody>();
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_FALSE(rb->useGravity());
  EXPECT_FALSE(guard->GetComponent<NavMeshAgent>()->IsEnabled());
}

// After a chase that it gives up, a guard with one waypoint walks to it and
// stays; one without goes back to its post and its stationary clip there.
// When the guard the hero is locked on falls, a guard fighting at hand takes
// the lock; one that has not seen him does not.
TEST(EnemyAITest, AGuardAtHandTakesTheLockOfAFallenOne) {
  GuardRig rig;
  rig.hero->currentHealth = 10000;
  rig.PlaceHero({0, 0, 1.2f});
  EnemyAI* first = rig.Spawn({0, 0, 0});
  EnemyAI* far = rig.Spawn({0, 0, 20});
  rig.Frame();
  EnemyAI* second = rig.Spawn({1.2f, 0, 1.2f});
  for (int f = 0; f < 10; ++f) rig.Frame();
  ASSERT_TRUE(second->isReached);
  ASSERT_EQ(rig.hero->ememyForTarget.Get(), first->transform());
  Strike(*first, PlayerWeapon::Weapon::Arrow);
  rig.Frame();
  EXPECT_EQ(rig.hero->ememyForTarget.Get(), second->transform());
  EXPECT_FALSE(far->isStartTracking);
}

TEST(EnemyAITest, AfterGivingUpGoesToItsWaypointOrBackToItsPost) {
  for (const bool oneWayPoint : {true, false}) {
    GuardRig rig;
    const Vec3 post(0, 0, 0), wayPoint(-6, 0, 0);
    const Quat facing = math::Euler(0.0f, 90.0f, 0.0f);
    rig.PlaceHero({0, 0, 2.9f});
    EnemyAI* guard = rig.Spawn(post, [&](EnemyAI& g) {
      g.isTalking = true;
      if (oneWayPoint) g.patrolWayPoints = {Ref<GameObject>(rig.WayPoint(wayPoint))};
    });
    guard->transform()->SetRotation(facing);
    rig.Seconds(1.0);
    ASSERT_TRUE(guard->isReached);
    ASSERT_GT(Distance(*guard, post), 0.5f);
    rig.PlaceHero({0, 0, 20});
    rig.Seconds(8.0);
    EXPECT_FALSE(guard->isStartTracking);
    if (oneWayPoint) {
      EXPECT_LE(Distance(*guard, wayPoint), guard->getCalculatingDistance() + 0.1f);
      const Vec3 there = guard->transform()->position();
      rig.Seconds(3.0);
      EXPECT_LT(glm::distance(guard->transform()->position(), there), 0.05f);
      EXPECT_EQ(PlayingClip(*guard), "idle");
    } else {
      EXPECT_LT(Distance(*guard, post), 0.1f);
      EXPECT_FALSE(guard->isPatrolling);
      EXPECT_EQ(PlayingClip(*guard), "talking");
      EXPECT_LT(glm::length(guard->transform()->forward() - facing * math::kForward), 1e-3f);
      EXPECT_TRUE(guard->GetComponent<Rigidbody>()->isKinematic());
      // It keeps watch from there.
      rig.PlaceHero({0, 0, 2.0f});
      rig.Frame();
      EXPECT_TRUE(guard->isStartTracking);
    }
  }
}

}  // namespace
}  // namespace kage
