#include "game/frontend/ui_anim/button_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/tween.h"

namespace kage {

ButtonAnimation::ButtonAnimation() { SetHooks(kHookNone); }

void ButtonAnimation::OnEnable() {
  Tween::RotateBy(gameObject(), Vec3(0.0f, 0.0f, 360.0f), kSeconds).ignoreTimeScale().onComplete(this, "resetObject");
}

// Hidden mid-turn it would come back tilted: square it up at once.
void ButtonAnimation::OnDisable() {
  Tween::CancelAll(gameObject());
  resetObject();
}

void ButtonAnimation::resetObject() { transform()->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f)); }

KAGE_REGISTER(ButtonAnimation, Behaviour) { t.Method("resetObject", &ButtonAnimation::resetObject); }

}  // namespace kage
