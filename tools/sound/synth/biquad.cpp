/*
 * Filters a signal one sample at a time: Set turns a frequency and q into normalised coefficients,
 * and Process applies them to the last two inputs and outputs, which Set leaves alone.
 */
#include "biquad.h"

#include <algorithm>
#include <cmath>

#include "buffer.h"

namespace kage::synth {

Biquad::Biquad(Kind kind, float freq, float q) : kind(kind) { Set(freq, q); }

void Biquad::Set(float freq, float q) {
  // The limits, 10 to 19845 Hz, keep sin(w0) above zero, so alpha is positive and a0 is greater
  // than 1 when dividing.
  const double f = std::clamp(static_cast<double>(freq), 10.0, kRate * 0.45);
  const double w0 = 2.0 * kPi * f / kRate;
  const double cosW = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * std::max(0.05, static_cast<double>(q)));
  const double a0 = 1.0 + alpha;
  switch (kind) {
    case Kind::LowPass:
      b0 = (1.0 - cosW) / 2.0;
      b1 = 1.0 - cosW;
      b2 = b0;
      break;
    case Kind::HighPass:
      b0 = (1.0 + cosW) / 2.0;
      b1 = -(1.0 + cosW);
      b2 = b0;
      break;
    case Kind::BandPass:
      b0 = alpha;
      b1 = 0.0;
      b2 = -alpha;
      break;
  }
  b0 /= a0;
  b1 /= a0;
  b2 /= a0;
  a1 = -2.0 * cosW / a0;
  a2 = (1.0 - alpha) / a0;
}

float Biquad::Process(float x) {
  const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return static_cast<float>(y);
}

}  // namespace kage::synth
