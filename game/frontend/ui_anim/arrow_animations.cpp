/*
 * Each enabling starts a coroutine that moves the light on by one child, waits and repeats, with
 * currentIndex as its place in the row.
 */
#include "game/frontend/ui_anim/arrow_animations.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace kage {

ArrowAnimations::ArrowAnimations() { SetHooks(kHookNone); }

void ArrowAnimations::OnEnable() {
  // One before the first child: LightNext raises it to 0 and finds no earlier child to switch off.
  currentIndex = -1;
  // With no children there is nothing to light.
  if (transform()->childCount() > 0) StartCoroutine(Blink());
}

Routine ArrowAnimations::Blink() {
  while (true) {
    LightNext();
    co_await WaitForSeconds{delayFactor};
  }
}

void ArrowAnimations::LightNext() {
  Transform* t = transform();
  const int count = t->childCount();
  ++currentIndex;
  // With three children, index 3 wraps: child 2 goes dark and child 0 lights.
  if (currentIndex >= count) {
    t->GetChild(count - 1)->gameObject()->SetActive(false);
    currentIndex = 0;
  } else if (currentIndex > 0) {
    t->GetChild(currentIndex - 1)->gameObject()->SetActive(false);
  }
  t->GetChild(currentIndex)->gameObject()->SetActive(true);
}

KAGE_REGISTER(ArrowAnimations, Behaviour) {
  t.Field("delayFactor", &ArrowAnimations::delayFactor).Field("currentIndex", &ArrowAnimations::currentIndex);
}

}  // namespace kage
