#pragma once
#include <array>
#include <cstdint>

#include "engine/math/math.h"

namespace kage {

// One seedable generator per process. The draws are computed here, not by
// the standard library's distributions, so a seed means the same game everywhere.
class Random {
 public:
  static void InitState(uint64_t seed);
  static uint64_t Seed();
  // a..b-1 (a when b <= a).
  static int Range(int a, int b);
  // a..b inclusive.
  static float Range(float a, float b);
  static float value();  // 0..1
  static Vec3 insideUnitSphere();
  static uint64_t NextBits();
  // The generator's whole state: equal states give equal draws from here on.
  static std::array<uint64_t, 4> StateWords();
};

}  // namespace kage
