/*
 * Produces repeatable random numbers from one 256-bit state shared by the process. InitState
 * spreads a seed over the four words, and each draw, whatever its type, goes through NextBits and
 * advances them. The order and number of draws therefore matter: one extra call shifts all later
 * results.
 */
#include "engine/core/random.h"

#include <cmath>

namespace kage {
namespace {

// xoshiro256** seeded through splitmix64.
struct State {
  uint64_t seed = 0;
  uint64_t s[4] = {};
};

State& S() {
  static State st;
  return st;
}

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be 1 to 63, since shifting by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Init {
  Init() { Random::InitState(0); }
} gInit;

}  // namespace

void Random::InitState(uint64_t seed) {
  State& st = S();
  st.seed = seed;
  uint64_t x = seed;
  // Four successive SplitMix results differ from one another, so the state cannot be all zeros,
  // which xoshiro would never leave.
  for (auto& v : st.s) v = SplitMix(x);
}

uint64_t Random::Seed() { return S().seed; }

std::array<uint64_t, 4> Random::StateWords() {
  const uint64_t* s = S().s;
  return {s[0], s[1], s[2], s[3]};
}

uint64_t Random::NextBits() {
  uint64_t* s = S().s;
  uint64_t result = Rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Rejection keeps the draw uniform.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  // For a span of 6 the limit is 2^64 - 4, a multiple of 6, so only the top 4 values are drawn
  // again.
  do r = NextBits();
  while (r >= limit);
  return static_cast<int>(a + static_cast<int64_t>(r % span));
}

// The top 24 bits fit a float exactly, so the result stays below 1.
float Random::value() { return static_cast<float>((NextBits() >> 40) / static_cast<double>(1ull << 24)); }

float Random::Range(float a, float b) {
  // 24 bits over [0, 1] inclusive.
  double u = (NextBits() >> 40) / static_cast<double>((1ull << 24) - 1);
  return static_cast<float>(a + (b - a) * u);
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    // About 52 percent of the points in the cube pass, so the number of draws per call varies.
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace kage
