/*
 * Checks that Random repeats its draws for a given seed and keeps them inside the bounds asked
 * for. The generator state is shared, so each test seeds it before drawing.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/random.h"

namespace kage {
namespace {

TEST(RandomTest, ASeedReplaysTheSameDraws) {
  auto draws = [](uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 16; ++i) out.push_back(Random::Range(-5.0f, 5.0f) + static_cast<float>(Random::Range(0, 100)));
    return out;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
  Random::InitState(7);
  EXPECT_EQ(Random::Seed(), 7u);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
  Random::InitState(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // The upper bound is left out for whole numbers: -2 to 3 gives -2, -1, 0, 1 and 2.
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);  // every value, both ends included
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::Range(4, 1), 4);

  for (int i = 0; i < 2000; ++i) {
    float f = Random::Range(1.5f, 2.5f);
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 2.5f);
    float u = Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    Vec3 p = Random::insideUnitSphere();
    ASSERT_LE(glm::dot(p, p), 1.0f + 1e-6f);
  }
}

}  // namespace
}  // namespace kage
