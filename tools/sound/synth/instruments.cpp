/*
 * Renders single sounds into sample buffers: stacks of decaying sines, filtered noise, swept sines
 * and a plucked string. Each renderer sizes its buffer from a duration and fills it one sample at
 * a time; all but the string convert the index to seconds so that envelopes and curves are
 * evaluated in real time. Filters, phases, delay lines and random generators are locals, so
 * nothing carries over from one call to the next, and the noise in a sound is decided by its seed
 * argument.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "rng.h"

namespace kage::synth {

namespace {

float TimeOf(std::size_t i) { return static_cast<float>(i) / kRate; }

constexpr float kTwoPi = static_cast<float>(2.0 * kPi);

}  // namespace

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float ExpDecay(float t, float tau) { return t < 0.0f ? 0.0f : std::exp(-t / tau); }

float AttackDecay(float t, float peak, float tau) {
  if (t < 0.0f) return 0.0f;
  // With peak 0 this branch is never taken, because t is already at least 0, so there is no
  // division by zero.
  if (t < peak) return t / peak;
  return std::exp(-(t - peak) / tau);
}

Buffer Partials(const std::vector<Partial>& partials, double seconds) {
  Buffer out(Samples(seconds), 0.0f);
  for (const Partial& p : partials) {
    if (p.freq >= kRate * 0.48f) continue;  // above Nyquist it would alias
    const double step = 2.0 * kPi * p.freq / kRate;
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] += p.amp * static_cast<float>(std::sin(step * static_cast<double>(i))) * ExpDecay(TimeOf(i), p.decay);
    }
  }
  return out;
}

Buffer FilteredNoise(double seconds, Biquad::Kind kind, const Curve& freq, float q, const Curve& amp,
                     std::uint64_t seed) {
  Rng rng(seed);
  Biquad filter(kind, freq(0.0f), q);
  Buffer out(Samples(seconds), 0.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = TimeOf(i);
    filter.Set(freq(t), q);
    out[i] = filter.Process(rng.Bipolar()) * amp(t);
  }
  return out;
}

Buffer SineSweep(double seconds, const Curve& freq, const Curve& amp) {
  Buffer out(Samples(seconds), 0.0f);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = TimeOf(i);
    out[i] = static_cast<float>(std::sin(phase)) * amp(t);
    // Phase is accumulated rather than computed as freq(t) * t, so a change of frequency bends the
    // wave without making it jump.
    phase += 2.0 * kPi * freq(t) / kRate;
  }
  return out;
}

Buffer Pluck(float freq, double seconds, float velocity, float decay, float brightness, std::uint64_t seed) {
  Buffer out(Samples(seconds), 0.0f);
  // The averaging weight sets how fast the highs die; it also adds s samples of delay.
  const float s = 0.5f - 0.38f * std::clamp(brightness, 0.0f, 1.0f);
  // One trip round the loop must last one period: the delay line, the averaging and the allpass
  // share it. A period of 100.5 samples at brightness 1 has s = 0.12, leaving 100.38: 100 in the
  // line and 0.38 for the allpass.
  const double target = static_cast<double>(kRate) / freq - s;
  auto length = static_cast<std::size_t>(std::floor(target));
  double frac = target - static_cast<double>(length);
  // A fraction near 0 would push c towards 1, where the allpass itself rings, so a whole sample is
  // borrowed from the line: 0.05 becomes 1.05 and c about -0.02.
  if (frac < 0.2 && length > 2) {
    --length;
    frac += 1.0;
  }
  // First-order allpass carries the fractional delay, keeping high notes in tune.
  const double c = (1.0 - frac) / (1.0 + frac);

  Rng rng(seed);
  Buffer line(length, 0.0f);
  const float smooth = 0.25f + 0.7f * std::clamp(velocity * brightness + 0.2f, 0.0f, 1.0f);
  float lp = 0.0f;
  for (float& v : line) {
    lp += smooth * (rng.Bipolar() - lp);
    v = lp;
  }
  // Plucking near the bridge: comb out the harmonics with a node there.
  const std::size_t pos = std::max<std::size_t>(1, length / 7);
  Buffer shaped(length);
  float mean = 0.0f;
  for (std::size_t i = 0; i < length; ++i) {
    // Adding length before subtracting pos keeps the unsigned index from wrapping below zero.
    shaped[i] = line[i] - line[(i + length - pos) % length];
    mean += shaped[i];
  }
  // An offset would pass through the averaging untouched and fade only as slowly as the note, so
  // it is removed before the loop starts.
  mean /= static_cast<float>(length);
  float peak = 1e-6f;
  for (float& v : shaped) {
    v -= mean;
    peak = std::max(peak, std::fabs(v));
  }
  for (float& v : shaped) v *= velocity / peak;
  line = shaped;

  // The loop runs freq times a second, so freq * decay passes must multiply to 0.001, which is -60
  // dB. At 100 Hz and 2 s that is 200 passes of about 0.966 each.
  const float loss = std::pow(10.0f, -3.0f / (freq * decay));
  float prev = 0.0f;
  double apIn = 0.0, apOut = 0.0;
  std::size_t idx = 0;
  for (float& o : out) {
    const float x = line[idx];
    o = x;
    const float filtered = loss * ((1.0f - s) * x + s * prev);
    prev = x;
    const double ap = c * filtered + apIn - c * apOut;
    apIn = filtered;
    apOut = ap;
    line[idx] = static_cast<float>(ap);
    idx = (idx + 1) % length;
  }
  FadeOut(out, std::min(0.03, seconds * 0.5));
  return out;
}

}  // namespace kage::synth
