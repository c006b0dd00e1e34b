/*
 * Measures the time between frames with SDL's performance counter; WaitSinceTick reads last_
 * without moving it, so time slept counts toward the next Tick.
 */
#include "engine/platform/sdl_clock.h"

#include <SDL2/SDL.h>

namespace kage {

SdlClock::SdlClock()
    : last_(SDL_GetPerformanceCounter()), frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

double SdlClock::Tick() {
  const uint64_t now = SDL_GetPerformanceCounter();
  const double delta = static_cast<double>(now - last_) / frequency_;
  last_ = now;
  return delta;
}

void SdlClock::WaitSinceTick(double seconds) const {
  const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_) / frequency_;
  // Past the cap there is no sleep, which also keeps a negative value out of the unsigned cast.
  if (elapsed < seconds) SDL_Delay(static_cast<uint32_t>((seconds - elapsed) * 1000.0));
}

}  // namespace kage
