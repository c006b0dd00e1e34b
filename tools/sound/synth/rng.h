#pragma once

#include <cstdint>

namespace kage::synth {

// Fixed-seed xorshift64*: the same seed always renders the same clip.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}

  std::uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }

  // In [0, 1).
  float Uniform() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }

  // In [-1, 1).
  float Bipolar() { return Uniform() * 2.0f - 1.0f; }

 private:
  std::uint64_t state;
};

}  // namespace kage::synth
