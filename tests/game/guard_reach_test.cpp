// The shipped guard, with its real clips and hit zones, against a hero who
// stands still where the guard's agent stops it: 2.5 m off armed, 1.5 m
// unarmed. Every attack clip steps in far enough to land its one blow, and
// none carries the guard's body into the hero: the unarmed guard kicks with
// the short-step kicks under the kicks' names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "fixtures/guard_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/npc/enemy_ai.h"

namespace kage {
namespace {

using test::GuardRig;
using test::PlayingClip;
using test::ZonesLive;

constexpr int kHealth = 10000;

// Fist 10, kick 15, sword 25: a swing that lands one blow costs the hero one
// of them. Every zone is live through the swing, so a kick may land by a fist.
bool OneBlow(int drop) { return drop == 10 || drop == 15 || drop == 25; }

// The hips stay this far from the hero's centre, across the ground: his
// capsule and the guard's body (0.3 m each) clear with room to spare.
constexpr float kBodyClearance = 0.9f;

float BodyGap(const EnemyAI& guard, const Vec3& hero) {
  const Vec3 hips = guard.transform()->Find("hips")->position();
  return glm::distance(Vec2(hips.x, hips.z), Vec2(hero.x, hero.z));
}

EnemyAI* SpawnShippedGuard(bool armed) {
  std::string err;
  auto tmpl = Assets::Load<Template>("templates/npc/guard.json", &err);
  EXPECT_TRUE(tmpl) << err;
  if (!tmpl) return nullptr;
  GameObject* o = Instantiate(*tmpl, Vec3(0.0f), Quat(1, 0, 0, 0));
  auto* guard = o->GetComponent<EnemyAI>();
  guard->hasWeapon = armed;
  guard->rangeDistance = 8.0f;  // spots the hero across the yard and runs to him
  return guard;
}

TEST(GuardReachTest, EveryAttackLandsOneBlowFromTheStandOff) {
  struct Row {
    bool armed;
    float standOff;
    std::set<std::string> clips;
    std::string kicks;  // the suffix of the clips the guard plays as "kicking01" and "kicking02"
  };
  for (const Row& row : {Row{true, 2.5f, {"sword01", "sword02", "kicking01", "kicking02"}, ""},
                         Row{false, 1.5f, {"punch01", "punch02", "kicking01", "kicking02"}, "_close"}}) {
    std::set<std::string> seen;
    for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      SCOPED_TRACE(testing::Message() << (row.armed ? "armed" : "unarmed") << " seed " << seed);
      GuardRig rig(seed);
      rig.hero->currentHealth = kHealth;
      rig.PlaceHero({0, 0, 6});
      EnemyAI* guard = SpawnShippedGuard(row.armed);
      ASSERT_NE(guard, nullptr);
      ASSERT_TRUE(rig.FrameUntil([&] { return guard->isReached; }, 300));
      for (const std::string kick : {"kicking01", "kicking02"}) {
        const AnimationClip* held = guard->npcBody().animation()->GetClip(kick);
        ASSERT_NE(held, nullptr) << kick;
        EXPECT_EQ(held->name, kick + row.kicks);
      }
      const Vec3 hero = rig.heroObject->transform()->position();
      const float distance = glm::distance(guard->transform()->position(), hero);
      EXPECT_GT(distance, row.standOff - 0.15f);
      EXPECT_LE(distance, row.standOff + 0.01f);

      // Two attack cycles from the moment it stands, and the swings after them.
      const float cycle = 2 * guard->attackDelay();
      const float engaged = Time::time;
      float firstBlow = -1.0f;
      int attacks = 0;
      bool live = false;
      int health = rig.hero->currentHealth;
      std::string clip;
      float nearest = BodyGap(*guard, hero);
      std::string nearestClip;
      while (Time::time < engaged + 4 * cycle) {
        rig.Frame();
        if (const float gap = BodyGap(*guard, hero); gap < nearest) {
          nearest = gap;
          nearestClip = PlayingClip(*guard);
        }
        if (ZonesLive(*guard) == live) continue;
        live = !live;
        if (live) {
          clip = PlayingClip(*guard);
          EXPECT_TRUE(row.clips.count(clip)) << clip;
          seen.insert(clip);
          continue;
        }
        ++attacks;
        const int drop = health - rig.hero->currentHealth;
        health = rig.hero->currentHealth;
        EXPECT_TRUE(OneBlow(drop)) << clip << " took " << drop;
        if (drop > 0 && firstBlow < 0) firstBlow = Time::time - engaged;
        // The hero never moved; the guard stays where it stopped.
        EXPECT_NEAR(glm::distance(guard->transform()->position(), hero), distance, 1e-3f) << clip;
      }
      EXPECT_GE(attacks, 3);
      EXPECT_GE(nearest, kBodyClearance) << nearestClip;
      EXPECT_GE(firstBlow, 0.0f);
      EXPECT_LE(firstBlow, 2 * cycle);
      EXPECT_FALSE(rig.hero->isDied);
    }
    EXPECT_EQ(seen, row.clips) << (row.armed ? "armed" : "unarmed");
  }
}

}  // namespace
}  // namespace kage
