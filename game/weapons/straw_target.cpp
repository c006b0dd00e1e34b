/*
 * Wears down a training target's health and tips it over at zero. Projectile contacts go through
 * TakeProjectile, which can come back here as GotHit.
 */
#include "game/weapons/straw_target.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "game/weapons/projectile_hit.h"

namespace kage {

StrawTarget::StrawTarget() { SetHooks(kHookNone); }

void StrawTarget::GotHit(int healthReduce, bool /*isDefend*/, bool /*isArrow*/) {
  if (down_) return;
  health = std::max(0, health - healthReduce);
  if (health > 0) return;
  // Set before the routine starts, so later blows cannot start a second fall.
  down_ = true;
  StartCoroutine(FallOver());
}

void StrawTarget::OnCollisionEnter(const Collision& collision) { TakeProjectile(collision, *gameObject()); }

// Tips backwards about the foot of its post, easing into the ground.
Routine StrawTarget::FallOver() {
  Transform* t = transform();
  const Quat upright = t->localRotation();
  const Quat lying = upright * math::Euler(-90.0f, 0.0f, 0.0f);
  // With a fallTime of zero the loop is skipped, so nothing divides by it.
  for (float s = 0.0f; s < fallTime; s += Time::deltaTime) {
    const float k = s / fallTime;
    // Squaring makes the fall gather speed: at half time it has turned a quarter of the way, 22.5
    // degrees.
    t->SetLocalRotation(glm::slerp(upright, lying, k * k));
    co_await NextFrame{};
  }
  // The loop ends with k still below 1, so the exact end pose is set here.
  t->SetLocalRotation(lying);
}

KAGE_REGISTER(StrawTarget, EnemyHitTarget) {
  t.Field("health", &StrawTarget::health)
      .Field("fallTime", &StrawTarget::fallTime)
      .ReadOnly("isDown", &StrawTarget::isDown);
}

}  // namespace kage
