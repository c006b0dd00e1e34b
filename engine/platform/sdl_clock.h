#pragma once
// Wall-clock frame timing for the windowed loop (SDL's performance counter).
#include <cstdint>

namespace kage {

class SdlClock {
 public:
  SdlClock();
  // Seconds since the last Tick (or since construction).
  double Tick();
  // Sleeps until at least `seconds` have passed since the last Tick: a cap
  // for when vsync does not hold the loop back (hidden window, no vsync).
  void WaitSinceTick(double seconds) const;

 private:
  uint64_t last_;
  double frequency_;
};

}  // namespace kage
