// What the hero takes: hits down to death, the 2-second hit window, the
// priest's shield and its timeline, the ragdoll from its start to the get-up,
// and water, which a ragdoll ignores.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/particle_burst.h"
#include "fixtures/hero_rig.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

using G = GameConstants;

constexpr int kHitSound = 12;
constexpr int kDeathSound = 13;

GameObject* EffectTemplate(const char* path) {
  std::string err;
  auto t = Assets::Load<Template>(path, &err);
  EXPECT_TRUE(t) << err;
  return t ? t->root() : nullptr;
}

// Live bursts made from one effect template, by its root's name.
int Bursts(const char* name) {
  int n = 0;
  for (const ParticleBurst* b : ParticleBurst::Live()) n += b->gameObject()->name == name;
  return n;
}

class HeroDamageTest : public ::testing::Test {
 protected:
  test::HeroRig rig;
  HeroCtrl* hero = nullptr;

  void SetUp() override {
    hero = rig.Spawn([](HeroCtrl& h) {
      h.bloodParticle = EffectTemplate("templates/effects/blood_burst.json");
      h.shieldParticle = EffectTemplate("templates/effects/shield_burst.json");
      h.shieldIndicator = EffectTemplate("templates/effects/shield_indicator.json");
    });
  }

  bool InState(const char* name) const { return rig.anim->GetCurrentAnimatorStateInfo(0).IsName(name); }
};

TEST_F(HeroDamageTest, HitsTakeHealthDownToZeroAndTheLastKills) {
  struct Case {
    int health;
    int hits[4];
    int after[4];  // health after each hit
  };
  const Case cases[] = {
      {100, {25, 25, 25, 25}, {75, 50, 25, 0}},
      {100, {30, 30, 30, 30}, {70, 40, 10, 0}},  // the killing hit leaves 0, not -20
      {10, {500, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    hero->isDied = false;
    hero->currentHealth = c.health;
    rig.body->SetKinematic(false);
    G::currentGameState = GameState::GamePlay;
    rig.Seconds(2.1);  // past any earlier window
    for (int k = 0; k < 4 && !hero->isDied; ++k) {
      const int blood = Bursts("BloodBurst");
      hero->GotHit(c.hits[k]);
      EXPECT_EQ(hero->currentHealth, c.after[k]);
      EXPECT_EQ(Bursts("BloodBurst"), blood + 1);
      const bool dead = c.after[k] == 0;
      EXPECT_EQ(hero->isDied, dead);
      EXPECT_EQ(rig.TakeSound(), dead ? kDeathSound : kHitSound);
      EXPECT_EQ(G::currentGameState, dead ? GameState::LevelFailed : GameState::GamePlay);
      rig.Frame(2);
      EXPECT_TRUE(InState("GotHit"));
    }
    EXPECT_TRUE(hero->isDied);
    EXPECT_TRUE(rig.body->isKinematic());
    EXPECT_NE(rig.anim->GetBool("isDied01"), rig.anim->GetBool("isDied02"));  // one death of the two
  }
  // The blood shows at chest height over the hero, unrotated, and goes once it has played.
  for (const ParticleBurst* b : ParticleBurst::Live())
    if (b->gameObject()->name == "BloodBurst") {
      EXPECT_NEAR(b->transform()->position().y, hero->transform()->position().y + 1.25f, 1e-4f);
      EXPECT_EQ(b->transform()->rotation(), Quat(1, 0, 0, 0));
    }
  rig.Seconds(1.0);
  EXPECT_EQ(Bursts("BloodBurst"), 0);
}

TEST_F(HeroDamageTest, HitWindowClosesWithTheFirstAndGuardsTheDead) {
  // Alive, each hit opens a window; the first to end closes it for all and
  // drops the attack bools.
  hero->GotHit(10);
  rig.Seconds(1.5);
  rig.anim->SetBool("Attack1", true);
  hero->GotHit(10);
  EXPECT_TRUE(hero->gotHitWindow());
  rig.Seconds(0.6);
  EXPECT_FALSE(hero->gotHitWindow());
  EXPECT_FALSE(rig.anim->GetBool("Attack1"));
  EXPECT_EQ(hero->currentHealth, 80);

  // A second hit within 2 s of the killing one is ignored (once the windows
  // still open from earlier hits have ended: the first would close it early).
  rig.Seconds(1.5);
  hero->GotHit(80);
  ASSERT_TRUE(hero->isDied);
  rig.TakeSound();
  G::currentGameState = GameState::GamePlay;
  rig.Seconds(1.9);
  hero->GotHit(30);
  EXPECT_EQ(rig.TakeSound(), 0);
  EXPECT_EQ(G::currentGameState, GameState::GamePlay);
  // After it the hit lands on the dead hero again: reaction, death and the failure once more.
  rig.Seconds(0.2);
  hero->GotHit(30);
  EXPECT_EQ(hero->currentHealth, 0);
  EXPECT_EQ(rig.TakeSound(), kDeathSound);
  EXPECT_EQ(G::currentGameState, GameState::LevelFailed);
}

TEST_F(HeroDamageTest, RevivalLeavesNoDeathToReplay) {
  hero->GotHit(200);
  ASSERT_TRUE(rig.anim->GetBool("isDied01") || rig.anim->GetBool("isDied02"));
  hero->ResetPlayerAllStates();
  EXPECT_FALSE(hero->isDied);
  EXPECT_TRUE(rig.anim->GetBool("isRealive"));
  EXPECT_FALSE(rig.anim->GetBool("isDied01"));
  EXPECT_FALSE(rig.anim->GetBool("isDied02"));
  rig.Seconds(3.5);
  EXPECT_FALSE(rig.anim->GetBool("isRealive"));
  EXPECT_FALSE(rig.anim->GetBool("isDied01") || rig.anim->GetBool("isDied02"));
}

TEST_F(HeroDamageTest, ShieldBlocksFromItsStartAndLasts122Seconds) {
  const Vec3 feet = hero->transform()->position();
  hero->showShieldOnPlayer();
  EXPECT_TRUE(G::isShieldVisible);
  EXPECT_EQ(Bursts("ShieldBurst"), 1);

  // Blocked before the indicator shows: only the defend reaction.
  hero->GotHit(1000);
  EXPECT_EQ(hero->currentHealth, 100);
  EXPECT_EQ(rig.TakeSound(), 0);
  EXPECT_EQ(Bursts("BloodBurst"), 0);
  rig.Frame(2);
  EXPECT_TRUE(InState("Defend"));
  EXPECT_EQ(hero->shieldObject(), nullptr);

  rig.Seconds(2.0);
  GameObject* ring = hero->shieldObject();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->transform()->parent(), hero->transform());
  EXPECT_NEAR(glm::distance(ring->transform()->position(), feet + Vec3(0, 1.12f, 0)), 0.0f, 1e-3f);
  hero->transform()->SetPosition(feet + Vec3(3, 0, 0));  // the ring goes with him
  EXPECT_NEAR(ring->transform()->position().x, feet.x + 3.0f, 1e-4f);

  rig.Seconds(119.9);
  hero->GotHit(50);
  EXPECT_EQ(hero->currentHealth, 100);
  EXPECT_TRUE(G::isShieldVisible);
  rig.Seconds(0.2);
  EXPECT_FALSE(G::isShieldVisible);
  EXPECT_EQ(hero->shieldObject(), nullptr);
  hero->GotHit(50);
  EXPECT_EQ(hero->currentHealth, 50);
}

// ---- the ragdoll --------------------------------------------------------------------

// The test hero whose hips are a ragdoll bone, with a hit zone riding on them
// that has a body of its own.
struct RagdollHero {
  test::HeroRig rig;
  HeroCtrl* hero = nullptr;
  Rigidbody* hips = nullptr;
  Rigidbody* zone = nullptr;

  explicit RagdollHero(const std::function<void(HeroCtrl&)>& before = {}) {
    hero = rig.Spawn([&](HeroCtrl& h) {
      hips = rig.Ragdoll(Vec3(0.4f, 0.6f, 0.16f));
      GameObject* z = rig.Part("HitZone", hips->gameObject(), false);
      z->tag = "Weapon";
      z->layer = 8;
      z->AddComponent<SphereCollider>()->radius = 0.1f;
      zone = z->AddComponent<Rigidbody>();
      if (before) before(h);
    });
  }

  Transform* Hips() const { return hips->transform(); }
  bool InState(const char* name) const { return rig.anim->GetCurrentAnimatorStateInfo(0).IsName(name); }
};

TEST(HeroRagdoll, ALongFallStartsItAndTheBonesTakeOver) {
  RagdollHero r;
  auto& [rig, hero, hips, zone] = r;
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  rig.SetStick(0, 1);
  rig.anim->SetBool("Falling", true);
  rig.Seconds(0.3);
  EXPECT_TRUE(r.InState("Air.Fall"));
  EXPECT_EQ(hero->baseState, BaseState::Base);  // not before 0.4 of the fall
  rig.Seconds(0.25);
  ASSERT_EQ(hero->baseState, BaseState::PhysX);
  rig.anim->SetBool("Falling", false);

  EXPECT_FALSE(rig.anim->IsEnabled());
  EXPECT_TRUE(rig.body->isKinematic());
  EXPECT_FALSE(hips->isKinematic());
  EXPECT_FALSE(hips->GetComponent<BoxCollider>()->isTrigger);
  EXPECT_EQ(hips->drag, 0.0f);
  EXPECT_TRUE(zone->isKinematic());  // what rides on a bone is no part of the ragdoll
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 8));
  // Thrown along the stick and down, with what gravity has added since.
  EXPECT_NEAR(hips->velocity().z, 2.0f, 0.1f);
  EXPECT_LT(hips->velocity().y, -3.0f);

  // Asked to get up: the fall sampled before the ragdoll must not start it
  // again, even in the same frame (a frame of two physics steps).
  rig.SetStick(0, 0);
  rig.Seconds(0.5);
  hero->endRagdoll = true;
  rig.world.Step(1, 2 * test::HeroRig::kStep);
  EXPECT_EQ(hero->baseState, BaseState::Base);
  EXPECT_FALSE(hero->endRagdoll);
  int fallsAgain = 0;
  for (int k = 0; k < 40; ++k) {
    rig.world.Step(1, 2 * test::HeroRig::kStep);
    fallsAgain += hero->baseState != BaseState::Base;
  }
  EXPECT_EQ(fallsAgain, 0);
  EXPECT_TRUE(r.InState("Idle"));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 8));  // off for the rest of the run
}

TEST(HeroRagdoll, AtRestOnTheGroundHeGetsUpAlongHisBody) {
  struct Case {
    const char* lying;
    float pitch;  // of the hips as the fall starts
    int randomM;
    const char* getUp;
    float facing;  // along the hips' up (towards the head) he faces: -1 to his feet
  };
  const Case cases[] = {
      {"on his back", -80.0f, 0, "StandUp.FromBack", -1.0f},
      {"face down", 80.0f, 1, "StandUp.FromFront", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lying);
    RagdollHero r;
    auto& [rig, hero, hips, zone] = r;
    rig.Frame();
    // Lying across his own facing, so the turn shows.
    r.Hips()->SetRotation(math::Euler(c.pitch, 90.0f, 0.0f));
    hero->startRagdoll = true;
    rig.Frame();
    ASSERT_EQ(hero->baseState, BaseState::PhysX);
    EXPECT_FALSE(hero->startRagdoll);

    // He gets up only once the body lies still.
    int steps = 0;
    Vec3 lastHips{0.0f}, along{0.0f};
    for (; steps < 250 && hero->baseState == BaseState::PhysX; ++steps) {
      lastHips = r.Hips()->position();
      along = r.Hips()->up();
      rig.Frame();
    }
    ASSERT_EQ(hero->baseState, BaseState::Base);
    EXPECT_GT(steps, 10);
    // His feet are on the floor under the body, not in it.
    const Vec3 at = hero->transform()->position();
    EXPECT_NEAR(at.x, lastHips.x, 0.05f);
    EXPECT_NEAR(at.z, lastHips.z, 0.05f);
    EXPECT_NEAR(at.y, 0.0f, 0.02f);
    // Turned along his body for the get-up that starts from how he lies.
    Vec3 flat(along.x, 0.0f, along.z);
    flat = math::Normalize(flat) * c.facing;
    EXPECT_GT(glm::dot(hero->transform()->forward(), flat), 0.95f);
    EXPECT_EQ(rig.anim->GetInteger("RandomM"), c.randomM);
    EXPECT_TRUE(rig.anim->GetBool("StandUp"));
    EXPECT_TRUE(rig.anim->IsEnabled());
    EXPECT_FALSE(rig.body->isKinematic());
    EXPECT_FALSE(hero->GetComponent<CapsuleCollider>()->isTrigger);
    EXPECT_TRUE(hips->isKinematic());
    EXPECT_TRUE(hips->GetComponent<BoxCollider>()->isTrigger);

    // Once the get-up plays, the Base step marks him standing.
    rig.Seconds(0.3);
    EXPECT_TRUE(r.InState(c.getUp));
    EXPECT_FALSE(rig.anim->GetBool("StandUp"));
    EXPECT_EQ(rig.anim->GetInteger("RandomM"), 3);
  }
}

TEST(HeroRagdoll, WithoutGroundHeWaitsForTheClimbButton) {
  // The floor is not ground to him; his own bones, on a layer he counts as ground, are no ground either.
  RagdollHero r([](HeroCtrl& h) { h.groundLayers = ~(1u << 5); });
  auto& [rig, hero, hips, zone] = r;
  GameObject::Find("Floor")->layer = 5;
  hero->startRagdoll = true;
  rig.Seconds(3.0);
  EXPECT_EQ(hero->baseState, BaseState::PhysX);
  EXPECT_LT(glm::length(hips->velocity()), hero->endRagForce);
  rig.Tap("Climb");
  EXPECT_EQ(hero->baseState, BaseState::Base);
  EXPECT_EQ(rig.anim->GetInteger("RandomM"), 1);
  EXPECT_TRUE(rig.anim->GetBool("StandUp"));
}

// ---- water ----------------------------------------------------------------------------

TEST(HeroRagdoll, WaterCatchesHimUnlessHeIsARagdoll) {
  RagdollHero r([](HeroCtrl& h) { h.baseDrag = 0.5f; });
  auto& [rig, hero, hips, zone] = r;
  GameObject* water = rig.world.Create("WaterTrigger");
  auto* volume = water->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = Vec3(4, 2, 4);
  const Vec3 away(50, 0, 50);
  water->transform()->SetPosition(away);

  auto enter = [&] {
    water->transform()->SetPosition({0, 0.5f, 0});
    rig.Frame(2);
  };
  auto leave = [&] {
    water->transform()->SetPosition(away);
    rig.Frame(2);
  };

  // No swim controller yet: he sinks, weightless, in the state he was in.
  rig.body->drag = 3.0f;
  enter();
  EXPECT_FALSE(rig.body->useGravity());
  EXPECT_NEAR(hero->waterSurface(), 1.5f, 1e-4f);
  EXPECT_EQ(hero->baseState, BaseState::Base);
  leave();
  EXPECT_TRUE(rig.body->useGravity());
  EXPECT_EQ(hero->waterSurface(), 0.0f);
  EXPECT_EQ(rig.body->drag, 3.0f);  // no base controller to go back to: drag as it was

  // As a ragdoll, neither entering nor leaving changes a thing.
  hero->startRagdoll = true;
  rig.Frame();
  ASSERT_EQ(hero->baseState, BaseState::PhysX);
  enter();
  EXPECT_TRUE(rig.body->useGravity());
  EXPECT_EQ(hero->waterSurface(), 0.0f);
  rig.body->SetUseGravity(false);
  leave();
  EXPECT_FALSE(rig.body->useGravity());
  EXPECT_EQ(hero->baseState, BaseState::PhysX);

  // With the base controller assigned, leaving the water restores the drag.
  rig.body->SetUseGravity(true);
  hero->endRagdoll = true;
  rig.Frame();
  ASSERT_EQ(hero->baseState, BaseState::Base);
  hero->animCtrl.baseC = test::HeroRig::Controller();
  enter();
  leave();
  EXPECT_EQ(rig.body->drag, 0.5f);
  EXPECT_EQ(hero->baseState, BaseState::Base);
}

}  // namespace
}  // namespace kage
