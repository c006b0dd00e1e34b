/*
 * Jitters the object's position, rotation or both around a stored rest pose, with a strength that
 * drops by a fixed step each frame until it reaches zero.
 */
#include "game/camera/shake_camera.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace kage {
namespace {

// Scales the per-component rotation jitter.
constexpr float kRotationJitter = 0.2f;

}  // namespace

ShakeCamera::ShakeCamera() = default;

void ShakeCamera::DoShake() {
  // Each shaken frame is offset from this stored pose, not from the frame before, so the jitter
  // does not add up into drift.
  OriginalPos = transform()->position();
  OriginalRot = transform()->rotation();
  StartCoroutine(ProcessShake());
}

Routine ShakeCamera::ProcessShake() {
  // A running shake goes on; the new request only moved the rest pose.
  if (isShakeRunning) co_return;
  isShakeRunning = true;
  float i = shakeIntensity;
  // The defaults 0.5 and 0.02 give about 25 frames, so the length in seconds follows the frame
  // rate. shakeDecay must be above zero for the loop to end.
  while (i > 0.0f) {
    Transform* t = transform();
    if (shakePosition) t->SetPosition(OriginalPos + Random::insideUnitSphere() * i);
    if (shakeRotation) {
      const float x = OriginalRot.x + Random::Range(-i, i) * kRotationJitter;
      const float y = OriginalRot.y + Random::Range(-i, i) * kRotationJitter;
      const float z = OriginalRot.z + Random::Range(-i, i) * kRotationJitter;
      const float w = OriginalRot.w + Random::Range(-i, i) * kRotationJitter;
      // Separate noise on four components breaks the unit length a rotation needs, hence the
      // normalise. Quat takes w first.
      t->SetRotation(glm::normalize(Quat(w, x, y, z)));
    }
    i -= shakeDecay;
    co_await NextFrame{};
  }
  // The last shaken placement stays; nothing puts the object back.
  isShakeRunning = false;
}

KAGE_REGISTER(ShakeCamera, Behaviour) {
  using S = ShakeCamera;
  t.Field("shakePosition", &S::shakePosition)
      .Field("shakeRotation", &S::shakeRotation)
      .Field("shakeIntensity", &S::shakeIntensity)
      .Field("shakeDecay", &S::shakeDecay)
      .Field("OriginalPos", &S::OriginalPos)
      .Field("OriginalRot", &S::OriginalRot)
      .Field("isShakeRunning", &S::isShakeRunning)
      .Method("DoShake", &S::DoShake);
}

}  // namespace kage
