/*
 * Moves an object round the local position it had at Start, so the orbit follows its parent; the
 * first Update already puts it about a radius away.
 */
#include "engine/render/orbit_motion.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace kage {

void OrbitMotion::Start() { centre_ = transform()->localPosition(); }

void OrbitMotion::Update() {
  // Wrapping keeps the angle small, so float precision does not fade over a long run.
  angle_ = math::Repeat(angle_ + degreesPerSecond * Time::deltaTime, 360.0f);
  const float a = glm::radians(angle_);
  const Vec3 offset(std::sin(a) * radius, std::sin(2.0f * a) * bobHeight, std::cos(a) * radius);
  transform()->SetLocalPosition(centre_ + offset);
  if (faceAlong) {
    const float sign = degreesPerSecond >= 0 ? 1.0f : -1.0f;
    // The direction of travel is a quarter turn ahead of the angle, or behind it when the speed is
    // negative.
    transform()->SetLocalRotation(math::Euler(0.0f, angle_ + 90.0f * sign, 0.0f));
  }
}

KAGE_REGISTER(OrbitMotion, Behaviour) {
  t.Field("radius", &OrbitMotion::radius);
  t.Field("degreesPerSecond", &OrbitMotion::degreesPerSecond);
  t.Field("bobHeight", &OrbitMotion::bobHeight);
  t.Field("faceAlong", &OrbitMotion::faceAlong);
}

}  // namespace kage
