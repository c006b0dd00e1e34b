/*
 * Turns pitches, times and loudness into buffers of float samples, one note or hit per call. The
 * envelopes and the noise and sine generators come first, and the instruments below build on them:
 * Koto lays a noise click over a Pluck string, DrumRim mixes filtered noise with a sine, while
 * Taiko, Flute and Pad run their own sample loops. No state outlives a call, and noise is drawn
 * from a generator built from the caller's seed.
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

// Equal temperament around note 69 at 440 Hz: note 57 is twelve steps lower and gives 220 Hz.
// Fractional notes work too.
float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Falls to about 0.37 after tau seconds. tau must be above zero, or t = 0 would divide zero by
// zero.
float ExpDecay(float t, float tau) { return t < 0.0f ? 0.0f : std::exp(-t / tau); }

// Rises in a straight line to 1 at `peak`, then decays from there. A peak of 0 skips the rise, so
// the division by it is not reached.
float AttackDecay(float t, float peak, float tau) {
  if (t < 0.0f) return 0.0f;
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

// The filter is retuned for each sample, so freq may move during the sound. amp is applied after
// the filter and therefore shapes its ringing as well.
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
    // Phase is summed step by step because sin(2 pi f(t) t) would give the wrong pitch once freq
    // moves.
    phase += 2.0 * kPi * freq(t) / kRate;
  }
  return out;
}

Buffer Pluck(float freq, double seconds, float velocity, float decay, float brightness, std::uint64_t seed) {
  Buffer out(Samples(seconds), 0.0f);
  // The averaging weight sets how fast the highs die; it also adds s samples of delay.
  const float s = 0.5f - 0.38f * std::clamp(brightness, 0.0f, 1.0f);
  // One trip round the loop must last kRate / freq samples. The lowpass takes s of them, the line
  // takes the whole part and the allpass the rest. freq must leave room for at least one sample,
  // since length is used as a divisor below.
  const double target = static_cast<double>(kRate) / freq - s;
  auto length = static_cast<std::size_t>(std::floor(target));
  double frac = target - static_cast<double>(length);
  // A small fraction would push c towards 1, where the allpass rings. With target 100.1 the line
  // becomes 99 and frac 1.1, so c is about -0.05 instead of 0.82.
  if (frac < 0.2 && length > 2) {
    --length;
    frac += 1.0;
  }
  // First-order allpass carries the fractional delay, keeping high notes in tune.
  const double c = (1.0 - frac) / (1.0 + frac);

  Rng rng(seed);
  Buffer line(length, 0.0f);
  // Stays between 0.39 and 0.95, so harder and brighter plucks start with more highs in the noise.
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
    // Adding length before subtracting pos keeps the unsigned index from wrapping below zero. With
    // length 70 and pos 10 the seventh harmonic repeats every 10 samples and cancels itself.
    shaped[i] = line[i] - line[(i + length - pos) % length];
    mean += shaped[i];
  }
  // The loop filters pass a constant offset unchanged, so a mean left here would linger as long as
  // the note.
  mean /= static_cast<float>(length);
  // The tiny start value avoids dividing by zero when the line is silent.
  float peak = 1e-6f;
  for (float& v : shaped) {
    v -= mean;
    peak = std::max(peak, std::fabs(v));
  }
  for (float& v : shaped) v *= velocity / peak;
  line = shaped;

  // Loss per trip, chosen so that the low harmonics fall by 60 dB in `decay` seconds. At 100 Hz
  // and 2 s that is 200 trips of about 0.966 each.
  const float loss = std::pow(10.0f, -3.0f / (freq * decay));
  float prev = 0.0f;
  double apIn = 0.0, apOut = 0.0;
  std::size_t idx = 0;
  for (float& o : out) {
    const float x = line[idx];
    o = x;
    // The old sample has already gone out; its filtered form overwrites the same slot and is heard
    // again `length` samples later.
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

Buffer Koto(float freq, double seconds, float velocity, std::uint64_t seed) {
  // Low strings ring longer: 450 Hz gets 2 s, anything from 1125 Hz up gets 0.8 s.
  const float decay = std::clamp(900.0f / freq, 0.8f, 4.0f);
  Buffer out = Pluck(freq, seconds, velocity, decay, 0.55f + 0.3f * velocity, seed);
  Buffer click = FilteredNoise(0.012, Biquad::Kind::HighPass, [](float) { return 2500.0f; }, 0.7f,
                               [velocity](float t) { return 0.35f * velocity * ExpDecay(t, 0.002f); }, seed ^ 0x55u);
  MixInto(out, click, 0.0);
  // A touch of wooden body around the low mids.
  Biquad body(Biquad::Kind::BandPass, 420.0f, 1.2f);
  for (float& v : out) v += 0.25f * body.Process(v);
  return out;
}

Buffer Taiko(float freq, float decay, float velocity, std::uint64_t seed) {
  // Five time constants bring the body below one percent, up to the 3 s cap that decays above 0.59
  // reach.
  const double seconds = std::min(3.0, decay * 5.0 + 0.05);
  Buffer out(Samples(seconds), 0.0f);
  Rng rng(seed);
  Biquad thump(Biquad::Kind::LowPass, 700.0f, 0.7f);
  double phase1 = 0.0, phase2 = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = TimeOf(i);
    // The head is tight at the strike and relaxes within a few tens of ms.
    const double f = freq * (1.0 + 0.55 * std::exp(-t / 0.03));
    // The pitch starts at 1.55 times freq, so a 60 Hz drum is struck at 93 Hz. Both phases are
    // summed from the same falling f, so the overtone drops along with the body.
    phase1 += 2.0 * kPi * f / kRate;
    phase2 += 2.0 * kPi * f * 1.59 / kRate;
    const float body = static_cast<float>(std::sin(phase1)) * ExpDecay(t, decay);
    const float mode2 = 0.3f * static_cast<float>(std::sin(phase2)) * ExpDecay(t, decay * 0.25f);
    const float noise = 0.6f * thump.Process(rng.Bipolar()) * ExpDecay(t, 0.018f);
    const float x = (body + mode2 + noise) * velocity * 1.6f;
    // tanh rounds off loud strikes and holds the output below 0.8.
    out[i] = std::tanh(x) * 0.8f;
  }
  FadeOut(out, 0.05);
  return out;
}

Buffer DrumRim(float velocity, std::uint64_t seed) {
  Buffer out = FilteredNoise(0.1, Biquad::Kind::BandPass, [](float) { return 2700.0f; }, 3.0f,
                             [velocity](float t) { return 2.5f * velocity * ExpDecay(t, 0.012f); }, seed);
  MixInto(out, SineSweep(0.1, [](float) { return 1150.0f; },
                         [velocity](float t) { return 0.45f * velocity * ExpDecay(t, 0.015f); }),
          0.0);
  return out;
}

Buffer Flute(float freq, double seconds, float velocity, float bendSemitones, std::uint64_t seed) {
  Buffer out(Samples(seconds), 0.0f);
  Rng rng(seed);
  Biquad breath(Biquad::Kind::BandPass, freq * 2.0f, 1.5f);
  const float attack = 0.09f;
  // Short notes give at most 40 percent of their length to the release: 0.3 s leaves 0.12 s.
  const float release = std::min(0.2f, static_cast<float>(seconds) * 0.4f);
  const auto length = static_cast<float>(seconds);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = TimeOf(i);
    const float env = std::min(1.0f, t / attack) * std::min(1.0f, std::max(0.0f, (length - t) / release));
    // Vibrato only arrives once the note has settled, as a player would do it.
    const float settle = std::clamp((t - 0.3f) / 0.4f, 0.0f, 1.0f);
    const float vibrato = 1.0f + 0.006f * settle * std::sin(kTwoPi * 5.2f * t);
    // A bend of -1 starts a semitone low and glides up to freq; a positive bend starts high and
    // sinks.
    const float scoop = std::pow(2.0f, bendSemitones * std::exp(-t / 0.07f) / 12.0f);
    phase += 2.0 * kPi * freq * scoop * vibrato / kRate;
    const auto p = static_cast<float>(phase);
    const float tone = std::sin(p) + 0.22f * std::sin(2.0f * p) + 0.08f * std::sin(3.0f * p) + 0.03f * std::sin(4.0f * p);
    const float air = breath.Process(rng.Bipolar()) * (0.35f + 1.6f * ExpDecay(t, 0.05f));
    const float swell = 0.85f + 0.15f * std::min(1.0f, t / std::max(0.1f, length * 0.6f));
    out[i] = env * swell * velocity * (0.7f * tone + 0.5f * air);
  }
  return out;
}

Buffer Pad(float freq, double seconds, float velocity, float attack, float release, float brightness) {
  Buffer out(Samples(seconds), 0.0f);
  // Keeps harmonics at or below 7000 Hz, but at least one: 440 Hz gets 15, 220 Hz is capped at 24.
  const int harmonics = std::clamp(static_cast<int>(7000.0f / freq), 1, 24);
  // The uneven offsets make the three voices beat slowly: at 220 Hz they lie about 0.88 Hz below
  // and 0.99 Hz above the middle one.
  const float detune[3] = {-0.004f, 0.0f, 0.0045f};
  std::vector<double> steps;
  std::vector<float> amps;
  float total = 0.0f;
  for (float d : detune) {
    for (int k = 1; k <= harmonics; ++k) {
      steps.push_back(2.0 * kPi * freq * (1.0 + d) * k / kRate);
      const float a = (1.0f / static_cast<float>(k)) * std::exp(-static_cast<float>(k) * (1.0f - brightness) * 0.45f);
      amps.push_back(a);
      total += a;
    }
  }
  const auto length = static_cast<float>(seconds);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = TimeOf(i);
    const float env = std::min(1.0f, t / attack) * std::min(1.0f, std::max(0.0f, (length - t) / release));
    // Skipping silent samples is harmless, as the phases below come from the index and not from a
    // running sum.
    if (env <= 0.0f) continue;
    float sum = 0.0f;
    const auto n = static_cast<double>(i);
    for (std::size_t h = 0; h < steps.size(); ++h) {
      // Offset phases per partial so the voices do not start as one spike.
      sum += amps[h] * static_cast<float>(std::sin(steps[h] * n + static_cast<double>(h) * 1.7));
    }
    // Dividing by the sum of amplitudes bounds the result at twice velocity, however many
    // harmonics there are.
    out[i] = env * velocity * sum / total * 2.0f;
  }
  return out;
}

}  // namespace kage::synth
