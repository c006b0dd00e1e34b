#pragma once
#include <cstdint>

namespace kage {

// Frame and game clocks. Written only by the frame loop (World); read anywhere.
class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 0.1f;

  static inline float time = 0.0f;              // game time at the start of this frame (scaled)
  static inline double timeAsDouble = 0.0;      // the same, without float drift over long runs
  static inline float deltaTime = 0.0f;         // scaled frame delta; the fixed step inside FixedUpdate
  static inline float unscaledDeltaTime = 0.0f; // clamped real frame delta
  static inline float fixedDeltaTime = kFixedDeltaTime;
  static inline float fixedTime = 0.0f;         // game time of the current fixed step
  static inline float timeScale = 1.0f;
  static inline double realtimeSinceStartup = 0.0;
  static inline int64_t frameCount = 0;         // number of the current frame (1 = first); frames completed once it ends
  static inline bool inFixedTimeStep = false;
  static inline int64_t fixedStepCount = 0;     // fixed steps begun so far; inside one, its number (1 = first)

  static void Reset() {
    time = deltaTime = unscaledDeltaTime = fixedTime = 0.0f;
    timeAsDouble = 0.0;
    fixedDeltaTime = kFixedDeltaTime;
    timeScale = 1.0f;
    realtimeSinceStartup = 0.0;
    frameCount = 0;
    inFixedTimeStep = false;
    fixedStepCount = 0;
  }
};

}  // namespace kage
