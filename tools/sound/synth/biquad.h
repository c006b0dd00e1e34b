#pragma once

namespace kage::synth {

// Second-order filter with the usual cookbook shapes; Set may be called every
// sample for sweeps, the state carries over.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };

  Biquad(Kind kind, float freq, float q);

  void Set(float freq, float q);
  float Process(float x);

 private:
  Kind kind;
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

}  // namespace kage::synth
