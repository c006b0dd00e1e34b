// The trail decoration's length, read after each of its 0.1 s beats. Frames
// of 0.03 s keep every beat 4 frames long, clear of the frame edges.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/trail_renderer.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/frontend/trail_effect_manager.h"

namespace kage {
namespace {

constexpr double kDt = 0.03;
constexpr int kBeatFrames = 4;

std::vector<float> Lengths(test::TestWorld& world, float designed, int beats) {
  GameObject* o = world.Create("Wisp");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = designed;
  o->AddComponent<TrailEffectManager>();
  std::vector<float> out;
  world.Step(1, kDt);  // its start takes the first beat
  for (int b = 0; b < beats; ++b) {
    out.push_back(trail->time);
    world.Step(kBeatFrames, kDt);
  }
  return out;
}

TEST(TrailEffectManagerTest, ShrinksByAStepEachBeatDownToATenthOfASecond) {
  test::SessionGuard session;
  test::TestWorld world;
  const std::vector<float> lengths = Lengths(world, 0.5f, 30);
  const float shrinking[] = {0.45f, 0.40f, 0.35f, 0.30f, 0.25f, 0.20f, 0.15f, 0.10f};
  for (size_t b = 0; b < std::size(shrinking); ++b) EXPECT_NEAR(lengths[b], shrinking[b], 1e-4f) << "beat " << b;
  // From then on it moves up and down by single steps around 0.1 s.
  bool moved = false;
  for (size_t b = std::size(shrinking); b < lengths.size(); ++b) {
    SCOPED_TRACE(b);
    EXPECT_GE(lengths[b], 0.05f - 1e-4f);
    EXPECT_LE(lengths[b], 0.15f + 1e-4f);
    const float change = std::abs(lengths[b] - lengths[b - 1]);
    EXPECT_TRUE(change < 1e-4f || std::abs(change - 0.05f) < 1e-4f) << change;
    moved = moved || change > 1e-4f;
  }
  EXPECT_TRUE(moved) << "it settles and never moves";
}

TEST(TrailEffectManagerTest, AShortTrailTurnsAtOnceAndBreathesByOneStep) {
  test::SessionGuard session;
  test::TestWorld world;
  // Each turn takes a beat of its own, so every length shows twice.
  const std::vector<float> expected = {0.08f, 0.13f, 0.13f, 0.08f, 0.08f, 0.13f, 0.13f, 0.08f};
  const std::vector<float> lengths = Lengths(world, 0.08f, static_cast<int>(expected.size()));
  for (size_t b = 0; b < expected.size(); ++b) EXPECT_NEAR(lengths[b], expected[b], 1e-4f) << "beat " << b;
}

TEST(TrailEffectManagerTest, AnObjectWithoutATrailIsLeftAlone) {
  test::SessionGuard session;
  test::TestWorld world;
  GameObject* o = world.Create("Bare");
  auto* manager = o->AddComponent<TrailEffectManager>();
  world.Step(10, kDt);
  EXPECT_FALSE(manager->trailRender);
  EXPECT_FALSE(manager->isMoveUp);
}

}  // namespace
}  // namespace kage
