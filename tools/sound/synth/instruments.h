#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "biquad.h"
#include "buffer.h"

namespace kage::synth {

// A curve over time in seconds, used for pitch, cutoff and loudness.
using Curve = std::function<float(float)>;

float MidiToHz(float note);
float ExpDecay(float t, float tau);
// Rises linearly to 1 at peak, then decays exponentially with tau.
float AttackDecay(float t, float peak, float tau);

struct Partial {
  float freq;
  float amp;
  float decay;  // exponential time constant in seconds
};

// Sum of decaying sines: bells, blades, clangs.
Buffer Partials(const std::vector<Partial>& partials, double seconds);

// White noise through a filter whose cutoff follows freq, scaled by amp.
Buffer FilteredNoise(double seconds, Biquad::Kind kind, const Curve& freq, float q, const Curve& amp,
                     std::uint64_t seed);

// Sine whose frequency follows freq, scaled by amp.
Buffer SineSweep(double seconds, const Curve& freq, const Curve& amp);

// Karplus-Strong string; brightness 0..1, decay is the time to fall 60 dB.
Buffer Pluck(float freq, double seconds, float velocity, float decay, float brightness, std::uint64_t seed);

}  // namespace kage::synth
