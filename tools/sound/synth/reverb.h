#pragma once

#include "buffer.h"

namespace kage::synth {

// Small mono room: parallel damped combs into series allpasses.
class Reverb {
 public:
  Reverb(float roomSize, float damping);

  // Returns only the wet signal, tailSeconds longer than the input.
  Buffer Process(const Buffer& input, double tailSeconds);

 private:
  struct Comb {
    Buffer line;
    std::size_t index = 0;
    float store = 0.0f;
  };
  struct Allpass {
    Buffer line;
    std::size_t index = 0;
  };

  float feedback;
  float damping;
  Comb combs[8];
  Allpass allpasses[4];
};

}  // namespace kage::synth
