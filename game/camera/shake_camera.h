#pragma once
// Shakes the object it sits on (a camera) for a short, decaying burst.
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace kage {

class ShakeCamera : public Behaviour {
 public:
  ShakeCamera();

  bool shakePosition = false;
  bool shakeRotation = false;
  float shakeIntensity = 0.5f;
  float shakeDecay = 0.02f;  // intensity lost per frame
  Vec3 OriginalPos{0.0f};
  Quat OriginalRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool isShakeRunning = false;

  // Takes the current placement as the rest pose and starts a shake, unless one runs.
  void DoShake();
  Routine ProcessShake();
};

}  // namespace kage
