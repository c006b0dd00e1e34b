/*
 * Adds a decaying room tail to a sound by feeding each sample to eight comb filters side by side,
 * summing them and passing the sum through four allpasses in turn. The delay lines keep their
 * contents between calls, so a second Process on the same object starts with the earlier tail
 * still in them.
 */
#include "reverb.h"

namespace kage::synth {

namespace {

// Mutually prime lengths, tuned at 22,050 Hz and scaled to kRate, so the echoes do not pile up.
constexpr std::size_t kCombLengths[8] = {558, 594, 638, 678, 711, 745, 778, 808};
constexpr std::size_t kAllpassLengths[4] = {278, 220, 170, 112};

}  // namespace

// A roomSize of 0 to 1 maps to a feedback of 0.70 to 0.98; it has to stay below 1 or the combs
// would never die away.
Reverb::Reverb(float roomSize, float damping) : feedback(0.7f + 0.28f * roomSize), damping(damping) {
  for (int i = 0; i < 8; ++i) combs[i].line.assign(kCombLengths[i] * kRate / 22050, 0.0f);
  for (int i = 0; i < 4; ++i) allpasses[i].line.assign(kAllpassLengths[i] * kRate / 22050, 0.0f);
}

Buffer Reverb::Process(const Buffer& input, double tailSeconds) {
  Buffer out(input.size() + Samples(tailSeconds), 0.0f);
  for (std::size_t n = 0; n < out.size(); ++n) {
    const float in = (n < input.size() ? input[n] : 0.0f) * 0.015f;
    float sum = 0.0f;
    for (Comb& c : combs) {
      const float y = c.line[c.index];
      // This one-pole lowpass sits inside the feedback path, so highs lose more on every pass than
      // lows do.
      c.store = y * (1.0f - damping) + c.store * damping;
      c.line[c.index] = in + c.store * feedback;
      c.index = (c.index + 1) % c.line.size();
      sum += y;
    }
    for (Allpass& a : allpasses) {
      const float delayed = a.line[a.index];
      a.line[a.index] = sum + delayed * 0.5f;
      a.index = (a.index + 1) % a.line.size();
      sum = delayed - sum;
    }
    out[n] = sum;
  }
  return out;
}

}  // namespace kage::synth
